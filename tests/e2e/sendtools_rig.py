"""What the end-to-end tests of linkbench's send tools share: the peers at
the far end of a pane's link that take, time, send and answer bytes (a COM
port's pty end in this process, a TCP client in the peer namespace), the
command-list, entry, rule and send-settings dialogs driven as a user drives
them, and test cases that run once on a pty and once on TCP.

    class Sends:                       # the cases, written once
        def test_x(self): ...
    class SendsSerial(Serial, Sends, ToolsCase): pass
    class SendsTcp(Tcp, Sends, ToolsCase): pass
"""
import os
import select
import threading
import time

import rig  # noqa: F401 (puts the control identifiers on the path)
import lb_ids as lb
from peers import LinkbenchCase, SerialPeer, TakingPeer, open_serial

IDOK, IDCANCEL = 1, 2
WM_COMMAND = 0x0111
NOTICE, WARNING = "提示", "警告"


class Arrivals:
    """What a peer took, read by read, with the host's time of each read."""

    def __init__(self):
        self.lock = threading.Lock()
        self.reads = []   # (time, bytes)
        self.answers = []  # armed answers: [trigger, reply, split, delay_ms, seen_from]

    def took(self, data):
        with self.lock:
            self.reads.append((time.time(), data))
            return self._due_answers()

    def _due_answers(self):
        got = b"".join(d for _, d in self.reads)
        due = []
        for a in list(self.answers):
            if got.find(a[0], a[4]) >= 0:
                self.answers.remove(a)
                due.append(a)
        return due

    def arm(self, trigger, reply, split, delay_ms):
        with self.lock:
            seen = sum(len(d) for _, d in self.reads)
            self.answers.append([trigger, reply, split, delay_ms, max(0, seen - len(trigger) + 1)])

    def data(self):
        with self.lock:
            return b"".join(d for _, d in self.reads)

    def first_time(self, needle):
        """The host time of the read that completed the first `needle`."""
        with self.lock:
            got = b""
            for t, d in self.reads:
                got += d
                if needle in got:
                    return t
        return None

    def clear(self):
        with self.lock:
            self.reads = []


class SerialDuplex:
    """The far end of COM7's pty pair (peers.SerialPeer), read by a thread of
    this process."""

    def __init__(self, s, name="COM7"):
        self.port = SerialPeer(s, name)
        self.fd = self.port.fd
        self.arrivals = Arrivals()
        self.running = True
        self.thread = threading.Thread(target=self._pump, daemon=True)
        self.thread.start()

    def _pump(self):
        while self.running:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except (BlockingIOError, OSError):
                continue
            if data:
                for trigger, reply, split, delay_ms, _ in self.arrivals.took(data):
                    threading.Thread(target=self._answer, args=(reply, split, delay_ms), daemon=True).start()

    def _answer(self, reply, split, delay_ms):
        time.sleep(delay_ms / 1000.0)
        self.send2(reply[:split], reply[split:], 5) if split else self.send(reply)

    def send(self, data):
        """Writes the bytes; returns the host time the write began."""
        at = time.time()
        self.port.write(data)
        return at

    def send2(self, first, second, gap_ms):
        """Two writes, gap_ms apart."""
        self.send(first)
        time.sleep(gap_ms / 1000.0)
        self.send(second)

    def answer(self, trigger, reply, split=0, delay_ms=0):
        """Once `trigger` arrives (from now on), sends `reply` (in two writes
        5 ms apart, cut at `split`, when split is given)."""
        self.arrivals.arm(trigger, reply, split, delay_ms)

    def got(self, size=1, timeout=3):
        deadline = time.time() + timeout
        while len(self.arrivals.data()) < size and time.time() < deadline:
            time.sleep(0.01)
        return self.arrivals.data()

    def first_time(self, needle):
        return self.arrivals.first_time(needle)

    def span(self):
        with self.arrivals.lock:
            reads = list(self.arrivals.reads)
        return (reads[0][0], reads[-1][0], sum(len(d) for _, d in reads)) if reads else None

    def clear(self):
        self.arrivals.clear()

    def stop(self):
        self.running = False
        self.thread.join()
        self.port.close()


class TcpDuplex(TakingPeer):
    """A client of the program's TCP server (peers.TAKER in the peer
    namespace); the same calls as SerialDuplex."""

    def __init__(self, s, port=8801):
        super().__init__(s.peer_popen, "tcp-client", s.ADDR, port)
        if self.line() != "ready":
            raise AssertionError("the TCP peer did not connect")

    def send(self, data):
        """Sends the bytes; returns the host time the send began."""
        return float(self.say("send " + data.hex()))

    def send2(self, first, second, gap_ms):
        return float(self.say("send2 %s %s %d" % (first.hex(), second.hex(), gap_ms)))

    def answer(self, trigger, reply, split=0, delay_ms=0):
        self.say("answer %s %s %d %d" % (trigger.hex(), reply.hex(), split, delay_ms))

    def first_time(self, needle):
        t = self.say("first " + needle.hex())
        return None if t == "-" else float(t)

    def span(self):
        """(time of the first read, time of the last read, bytes taken)."""
        r = self.say("span")
        if r == "-":
            return None
        first, last, n = r.split()
        return float(first), float(last), int(n)

    def clear(self):
        self.say("clear")

    def close(self):
        self.say("close")


# ---- the dialogs

def open_command_list(app):
    app.menu(lb.IDM_COMMAND_LIST)
    return app.wait_dialog("命令列表")


def open_auto_reply(app):
    app.menu(lb.IDM_AUTO_REPLY)
    return app.wait_dialog("自动应答")


def fill_entry(app, dlg, name, data="", hex=False, newline=False, checksum=0, pause=0, wait=False, timeout=1000):
    """Fills the fields of an open command dialog (without pressing 确定)."""
    app.set_text(lb.IDC_CE_NAME, name, win=dlg)
    app.select(lb.IDC_CE_KIND, 1 if wait else 0, win=dlg)
    app.set_text(lb.IDC_CE_DATA, data, win=dlg)
    if bool(app.checked(lb.IDC_CE_HEX, win=dlg)) != hex:
        app.click(lb.IDC_CE_HEX, win=dlg)
    if not wait and bool(app.checked(lb.IDC_CE_NEWLINE, win=dlg)) != newline:
        app.click(lb.IDC_CE_NEWLINE, win=dlg)
    if not wait:
        app.select(lb.IDC_CE_CHECKSUM, checksum, win=dlg)
        app.set_text(lb.IDC_CE_PAUSE, str(pause), win=dlg)
    else:
        app.set_text(lb.IDC_CE_TIMEOUT, str(timeout), win=dlg)


def closed(app, dlg):
    app.wait_until(lambda: not any(b.hwnd == dlg for b in app.boxes()), timeout=3, what="dialog closed")
    app.sync()


def add_entry(app, cl, name, **fields):
    """Adds an entry through 添加... (after the selected one, or at the end)."""
    app.click(lb.IDC_CL_ADD, win=cl)
    dlg = app.wait_dialog("命令")
    fill_entry(app, dlg, name, **fields)
    app.click(IDOK, win=dlg)
    closed(app, dlg)


def rows(app, cl):
    return app.lv_rows(lb.IDC_CL_LIST, win=cl)


def select_row(app, cl, row):
    app.lv_select(lb.IDC_CL_LIST, row, win=cl)
    app.sync(win=cl)


def dblclick_row(app, win, list_id, row):
    x, y, w, h = app.lv_item_rect(list_id, row, win=win)
    app.mouse(list_id, x + 5, y + h // 2, "dblclick", win=win)


def fill_rule(app, dlg, pattern, reply, network=False, pattern_hex=False, reply_hex=False, checksum=0, delay=0,
              once=False, on=True):
    if bool(app.checked(lb.IDC_RR_ON, win=dlg)) != on:
        app.click(lb.IDC_RR_ON, win=dlg)
    app.select(lb.IDC_RR_PANE, 1 if network else 0, win=dlg)
    app.set_text(lb.IDC_RR_PATTERN, pattern, win=dlg)
    if bool(app.checked(lb.IDC_RR_PATTERN_HEX, win=dlg)) != pattern_hex:
        app.click(lb.IDC_RR_PATTERN_HEX, win=dlg)
    app.set_text(lb.IDC_RR_REPLY, reply, win=dlg)
    if bool(app.checked(lb.IDC_RR_REPLY_HEX, win=dlg)) != reply_hex:
        app.click(lb.IDC_RR_REPLY_HEX, win=dlg)
    app.select(lb.IDC_RR_CHECKSUM, checksum, win=dlg)
    app.set_text(lb.IDC_RR_DELAY, str(delay), win=dlg)
    if bool(app.checked(lb.IDC_RR_ONCE, win=dlg)) != once:
        app.click(lb.IDC_RR_ONCE, win=dlg)


def add_rule(app, ar, pattern, reply, **fields):
    app.click(lb.IDC_AR_ADD, win=ar)
    dlg = app.wait_dialog("应答规则")
    fill_rule(app, dlg, pattern, reply, **fields)
    app.click(IDOK, win=dlg)
    closed(app, dlg)


def set_checksums(app, serial=None, net=None):
    """The send settings: the panes' checksum choices (indexes), then 确定;
    returns the previews shown before 确定 (serial, network)."""
    app.menu(lb.IDM_SEND_SETTINGS)
    dlg = app.wait_dialog("发送设置")
    for combo, choice in ((lb.IDC_SS_S_CHECKSUM, serial), (lb.IDC_SS_N_CHECKSUM, net)):
        if choice is not None:
            app.select(combo, choice, win=dlg)
    previews = app.text(lb.IDC_SS_S_PREVIEW, win=dlg), app.text(lb.IDC_SS_N_PREVIEW, win=dlg)
    app.click(IDOK, win=dlg)
    closed(app, dlg)
    return previews


def expect_refusal(test, app, dlg, text, field):
    """A field refused by a dialog: the box (caption 提示, owned by the
    dialog), answered; the dialog stays open with the field's text selected."""
    box = app.wait_box(caption=NOTICE)
    test.assertEqual(box.text, text)
    test.assertEqual(box.owner, dlg)
    box.answer("OK")
    app.sync(win=dlg)
    test.assertTrue(any(b.hwnd == dlg for b in app.boxes()), "the dialog stays open")
    length = len(app.text(field, win=dlg))
    test.assertEqual(app.get_sel(field, win=dlg), (0, length), "the refused field is selected")


def refuse_each(test, app, window, add_button, caption, fill, cases, listed):
    """Each case (what, fields, box text, field) of the dialog that
    `add_button` of `window` opens: filled in with `fill`, refused by 确定
    with its box and the field selected, then cancelled; `listed()` stays
    empty."""
    for what, fields, text, field in cases:
        with test.subTest(what):
            app.click(add_button, win=window)
            dlg = app.wait_dialog(caption)
            fill(app, dlg, **fields)
            app.click(IDOK, win=dlg)
            expect_refusal(test, app, dlg, text, field)
            app.click(IDCANCEL, win=dlg)
            closed(app, dlg)
            test.assertEqual(listed(), [])


# ---- the cases

class ToolsCase(LinkbenchCase):
    """A linkbench whose pane under test (a subclass of Serial or Tcp) is
    connected to its peer."""
    pane = None        # 0 serial, 1 network: the index of "发送到" and "端口"
    counter = None     # the pane's sent counter
    send_button = None

    def setUp(self):
        super().setUp()
        self.peer = self.connect()

    def target(self, cl):
        app = self.app
        app.select(lb.IDC_CL_TARGET, self.pane, win=cl)


class Serial:
    pane = 0
    counter = lb.IDC_S_SENT
    send_button = lb.IDC_S_SEND
    tx_area, tx_hex, tx_newline, tx_loop, interval = (lb.IDC_S_TX_AREA, lb.IDC_S_TX_HEX, lb.IDC_S_TX_NEWLINE,
                                                      lb.IDC_S_TX_LOOP, lb.IDC_S_INTERVAL)
    rx_area, rx_hex = lb.IDC_S_RX_AREA, lb.IDC_S_RX_HEX
    not_ready = "串口未打开，无法发送数据"
    lost = "未连接串口，无法发送数据"

    def connect(self):
        open_serial(self.app)
        peer = SerialDuplex(self.s)
        self.addCleanup(peer.stop)
        return peer

    def disconnect(self):
        self.app.click(lb.IDC_OPEN_PORT)


class Tcp:
    pane = 1
    counter = lb.IDC_N_SENT
    send_button = lb.IDC_N_SEND
    tx_area, tx_hex, tx_newline, tx_loop, interval = (lb.IDC_N_TX_AREA, lb.IDC_N_TX_HEX, lb.IDC_N_TX_NEWLINE,
                                                      lb.IDC_N_TX_LOOP, lb.IDC_N_INTERVAL)
    rx_area, rx_hex = lb.IDC_N_RX_AREA, lb.IDC_N_RX_HEX
    not_ready = "无客户端接入，无法发送数据"
    lost = "无客户端接入，无法发送数据"

    def connect(self):
        app = self.app
        app.click(lb.IDC_SESSION)
        app.wait_text(lb.IDC_NET_STATUS, "网络状态：TCP服务器监听中...")
        peer = TcpDuplex(self.s)
        self.addCleanup(peer.stop)
        app.wait_text(lb.IDC_NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        return peer

    def disconnect(self):
        self.peer.close()
        self.app.wait_text(lb.IDC_NET_STATUS, "客户端断开连接，服务器监听中...", timeout=5)
