#!/usr/bin/env python3
"""linkbench timestamped frames, end to end: the "接收设置" dialog (its
controls, bad gaps refused with the field selected, 确定 applies, 取消
keeps), received data cut into frames by the idle gap on a pty COM port and
on TCP with times taken from the host's clock, hex switching that keeps every
time, marker and byte, sent passes of a loop send shown among the received
frames in arrival order, a full display refusing a frame whole, hex saving
one frame per line (each line ended when frames stop and when saving stops,
also after the link has gone) and raw saving byte for byte, and frames turned
off again."""
import re
import threading
import time
import unittest

import rig
import lb_ids as lb
from peers import LinkbenchCase, SerialPaneCase, SendingPeer, fresh_path, start_saving, wait_count

MENU_RECEIVE_SETTINGS = lb.IDM_RECEIVE_SETTINGS
IDOK, IDCANCEL = 1, 2
# The dialog: serial group, then network group.
S_TIME, S_GAP, S_SENT = lb.IDC_RS_S_TIME, lb.IDC_RS_S_GAP, lb.IDC_RS_S_SENT
S_GROUP, S_GAP_LABEL, S_GAP_UNIT = lb.IDC_RS_S_GROUP, lb.IDC_RS_S_GAP_LABEL, lb.IDC_RS_S_GAP_UNIT
N_TIME, N_GAP, N_SENT = lb.IDC_RS_N_TIME, lb.IDC_RS_N_GAP, lb.IDC_RS_N_SENT
N_GROUP, N_GAP_LABEL, N_GAP_UNIT = lb.IDC_RS_N_GROUP, lb.IDC_RS_N_GAP_LABEL, lb.IDC_RS_N_GAP_UNIT
# The main window.
S_RX, S_RX_HEX, S_RX_CLEAR, S_RECV = lb.IDC_S_RX_AREA, lb.IDC_S_RX_HEX, lb.IDC_S_RX_CLEAR, lb.IDC_S_RECV
S_TX, S_TX_LOOP, S_INTERVAL, S_SEND, S_SENT_COUNT = (lb.IDC_S_TX_AREA, lb.IDC_S_TX_LOOP, lb.IDC_S_INTERVAL,
                                                     lb.IDC_S_SEND, lb.IDC_S_SENT)
N_RX, N_RX_HEX, N_RX_SAVE, N_RX_CLEAR = lb.IDC_N_RX_AREA, lb.IDC_N_RX_HEX, lb.IDC_N_RX_SAVE, lb.IDC_N_RX_CLEAR
N_RECV, N_SENT_COUNT, N_TX, N_SEND = lb.IDC_N_RECV, lb.IDC_N_SENT, lb.IDC_N_TX_AREA, lb.IDC_N_SEND
SESSION, NET_STATUS = lb.IDC_SESSION, lb.IDC_NET_STATUS
WM_GETTEXTLENGTH = 0x000E

GAP_MESSAGE = "分帧间隔应为0到60000之间的整数"
HEAD = re.compile(r"\[(\d\d):(\d\d):(\d\d)\.(\d\d\d)\] ")
DAY_MS = 86400000


def ms_of_day(match):
    h, m, s, ms = (int(x) for x in match.groups())
    return ((h * 60 + m) * 60 + s) * 1000 + ms


def host_ms_of_day():
    t = time.time()
    lt = time.localtime(t)
    return ((lt.tm_hour * 60 + lt.tm_min) * 60 + lt.tm_sec) * 1000 + int(t * 1000) % 1000


def open_settings(app):
    app.menu(MENU_RECEIVE_SETTINGS)
    return app.wait_dialog("接收设置")


def dialog_closed(app, dlg):
    app.wait_until(lambda: not any(b.hwnd == dlg for b in app.boxes()), timeout=3, what="settings dialog closed")
    app.sync()


def set_frames(app, serial=None, net=None):
    """Sets the settings of the serial and/or network group and presses 确定:
    each a dict of time (bool), gap (text) and sent (bool)."""
    dlg = open_settings(app)
    for (t, g, s), opts in (((S_TIME, S_GAP, S_SENT), serial), ((N_TIME, N_GAP, N_SENT), net)):
        if not opts:
            continue
        for box, key in ((t, "time"), (s, "sent")):
            if key in opts and bool(app.checked(box, win=dlg)) != opts[key]:
                app.click(box, win=dlg)
        if "gap" in opts:
            app.set_text(g, opts["gap"], win=dlg)
    app.click(IDOK, win=dlg)
    dialog_closed(app, dlg)


def lines(text):
    return text.split("\r\n") if text else []


class SettingsDialog(LinkbenchCase):
    def values(self, dlg):
        app = self.app
        return [(app.checked(t, win=dlg), app.text(g, win=dlg), app.checked(s, win=dlg))
                for t, g, s in ((S_TIME, S_GAP, S_SENT), (N_TIME, N_GAP, N_SENT))]

    def test_controls_and_defaults_in_a_dialog_owned_by_the_window(self):
        app = self.app
        dlg = open_settings(app)
        box = [b for b in app.boxes() if b.hwnd == dlg][0]
        self.assertEqual(box.owner, app.main)
        texts = {cid: app.text(cid, win=dlg) for cid in (
            S_GROUP, S_TIME, S_GAP_LABEL, S_GAP_UNIT, S_SENT, N_GROUP, N_TIME, N_GAP_LABEL, N_GAP_UNIT, N_SENT,
            IDOK, IDCANCEL)}
        self.assertEqual(texts, {
            S_GROUP: "串口", S_TIME: "显示时间戳", S_GAP_LABEL: "分帧间隔", S_GAP_UNIT: "ms", S_SENT: "显示发送数据",
            N_GROUP: "网络", N_TIME: "显示时间戳", N_GAP_LABEL: "分帧间隔", N_GAP_UNIT: "ms", N_SENT: "显示发送数据",
            IDOK: "确定", IDCANCEL: "取消"})
        self.assertEqual(self.values(dlg), [(0, "20", 0), (0, "20", 0)])
        # The unit stands after its field, inside its pane's group.
        for group, gap, unit in ((S_GROUP, S_GAP, S_GAP_UNIT), (N_GROUP, N_GAP, N_GAP_UNIT)):
            g, e, u = (app.rect(c, win=dlg) for c in (group, gap, unit))
            self.assertGreaterEqual(u[0], e[0] + e[2])
            for r in (e, u):
                self.assertTrue(g[0] <= r[0] and r[0] + r[2] <= g[0] + g[2] and g[1] <= r[1] <= g[1] + g[3])
        app.click(IDCANCEL, win=dlg)
        dialog_closed(app, dlg)

    def test_bad_gaps_are_refused_with_the_field_selected(self):
        app = self.app
        dlg = open_settings(app)
        for field in (S_GAP, N_GAP):
            for bad in ("", "abc", "-1", "60001"):
                app.set_text(field, bad, win=dlg)
                app.click(IDOK, win=dlg)
                box = app.wait_box(caption="提示")
                self.assertEqual((box.text, box.owner), (GAP_MESSAGE, dlg), repr(bad))
                self.assertEqual(rig.box_icon(app, box), "warning", "exclamation icon")
                box.answer("OK")
                app.sync(win=dlg)
                self.assertTrue(any(b.hwnd == dlg for b in app.boxes()), "the dialog stays open for %r" % bad)
                self.assertEqual(app.caret(win=dlg)[0], app.find(field, win=dlg), "focus on the field for %r" % bad)
                self.assertEqual(app.get_sel(field, win=dlg), (0, len(bad)), "field selected for %r" % bad)
            app.set_text(field, "60000" if field == S_GAP else "0", win=dlg)
        app.click(IDOK, win=dlg)
        dialog_closed(app, dlg)
        self.assertEqual([v[1] for v in self.values(open_settings(app))], ["60000", "0"])

    def test_ok_applies_and_cancel_keeps_until_the_program_ends(self):
        app = self.app
        set_frames(app, serial={"time": True, "gap": "500"}, net={"sent": True, "gap": "0"})
        dlg = open_settings(app)
        self.assertEqual(self.values(dlg), [(1, "500", 0), (0, "0", 1)])
        app.click(S_TIME, win=dlg)
        app.click(N_TIME, win=dlg)
        app.click(S_SENT, win=dlg)
        app.set_text(S_GAP, "7", win=dlg)
        app.set_text(N_GAP, "bad", win=dlg)   # not even checked on 取消
        app.click(IDCANCEL, win=dlg)
        app.no_box(0.3)
        dialog_closed(app, dlg)
        dlg = open_settings(app)
        self.assertEqual(self.values(dlg), [(1, "500", 0), (0, "0", 1)])
        app.click(IDCANCEL, win=dlg)
        dialog_closed(app, dlg)
        # A new start has the defaults again: nothing was kept anywhere.
        app.close()
        self.app = self.s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(self.app.close)
        self.assertEqual(self.values(open_settings(self.app)), [(0, "20", 0), (0, "20", 0)])


class FramesCommon:
    """Cases run on the serial pane (pty) and on the network pane (TCP)."""
    RX = RX_HEX = RECV = None

    def settings(self, **opts):
        raise NotImplementedError

    def feed(self, data):
        raise NotImplementedError

    def receive(self, data):
        self.feed(data)
        self.received += len(data)
        wait_count(self.app, self.RECV, self.received)

    def frames(self):
        """(ms of day, rest of the line) for each line of the display."""
        out = []
        for line in lines(self.app.text(self.RX)):
            m = HEAD.match(line)
            self.assertIsNotNone(m, repr(line))
            out.append((ms_of_day(m), line[m.end():]))
        return out

    def test_hello_silence_world_gives_two_lines_at_50_and_one_at_500(self):
        app = self.app
        for gap, expected in (("50", ["hello", "world"]), ("500", ["helloworld"])):
            self.settings(time=True, gap=gap)
            app.click(self.RX_CLEAR)
            before = host_ms_of_day()
            self.feed(b"hello")
            time.sleep(0.2)
            self.feed(b"world")
            self.received += 10
            wait_count(app, self.RECV, self.received)
            after = host_ms_of_day()
            frames = self.frames()
            self.assertEqual([f[1] for f in frames], expected, "gap %s" % gap)
            for t, _ in frames:
                self.assertLess((t - before + 1000) % DAY_MS, (after - before) % DAY_MS + 2000,
                                "frame time %d not within a second of the host clock (%d..%d)" % (t, before, after))
            if len(frames) == 2:
                self.assertGreaterEqual((frames[1][0] - frames[0][0]) % DAY_MS, 150, "the second is the later")
            self.assertEqual(app.text(self.RECV), str(self.received), "the counter counts data only")

    def test_hex_switching_keeps_every_time_marker_and_byte(self):
        app = self.app
        self.settings(time=True, sent=True, gap="1000")
        everything = bytes(range(256))
        self.receive(everything)
        time.sleep(1.2)
        self.receive(b"\x00\x07A")
        text = app.text(self.RX)
        heads = [m.group(0) for m in HEAD.finditer(text)]
        self.assertEqual(len(heads), 2, repr(text))
        self.assertTrue(text.startswith(heads[0] + "RX< \x07\x01\x02"), repr(text[:40]))
        self.assertTrue(text.endswith("\r\n" + heads[1] + "RX< \x07\x07A"), repr(text[-40:]))
        app.click(self.RX_HEX)
        hex_text = app.text(self.RX)
        self.assertEqual(hex_text, heads[0] + "RX< " + "".join("%02X " % b for b in everything) + "\r\n" +
                         heads[1] + "RX< 00 07 41 ")
        for _ in range(2):
            app.click(self.RX_HEX)
            self.assertEqual(app.text(self.RX), text)
            app.click(self.RX_HEX)
            self.assertEqual(app.text(self.RX), hex_text)
        # The open frame is still open after the switches, in hex too.
        self.receive(b"\xff")
        self.assertEqual(app.text(self.RX), hex_text + "FF ")

    def test_clearing_empties_the_frames_and_turning_off_keeps_only_data(self):
        app = self.app
        self.settings(time=True, gap="1000")
        self.receive(b"a\x00")
        app.click(self.RX_CLEAR)
        self.receive(b"b")        # within the gap, but the first frame of an emptied display
        self.assertEqual([f[1] for f in self.frames()], ["b"])
        time.sleep(1.1)
        self.receive(b"c\x00")
        self.assertEqual([f[1] for f in self.frames()], ["b", "c\x07"])
        self.settings(time=False)
        self.assertEqual(app.text(self.RX), "bc\x07")
        app.click(self.RX_HEX)
        self.assertEqual(app.text(self.RX), "62 63 00 ")
        # Off again: chunks are appended as they always were.
        self.receive(b"d")
        self.assertEqual(app.text(self.RX), "62 63 00 64 ")
        # On again: what the display holds stays, frames follow it.
        self.settings(time=True)
        self.assertEqual(app.text(self.RX), "62 63 00 64 ")
        self.receive(b"e")
        shown = lines(app.text(self.RX))
        self.assertEqual(shown[0], "62 63 00 64 ")
        self.assertRegex(shown[1], r"^\[\d\d:\d\d:\d\d\.\d\d\d\] 65 $")
        app.click(self.RX_HEX)
        self.assertEqual(lines(app.text(self.RX))[0], "bc\x07d")


class SerialFrames(FramesCommon, SerialPaneCase):
    RX, RX_HEX, RX_CLEAR, RECV = S_RX, S_RX_HEX, S_RX_CLEAR, S_RECV

    def setUp(self):
        super().setUp()
        self.received = 0

    def settings(self, **opts):
        set_frames(self.app, serial=opts)

    def feed(self, data):
        self.peer.write(data)

    def test_loop_send_interleaves_sent_and_received_frames(self):
        app = self.app
        self.settings(time=True, sent=True, gap="50")
        stop = threading.Event()

        def echo():
            # Answers every "ping" that arrives with "pong".
            while not stop.is_set():
                got = self.peer.read(len(self.peer.got) + 4, timeout=0.1)
                while b"ping" in got:
                    self.peer.got = got = got.replace(b"ping", b"", 1)
                    time.sleep(0.05)
                    self.peer.write(b"pong")
        answering = threading.Thread(target=echo, daemon=True)
        answering.start()
        self.addCleanup(stop.set)
        app.set_text(S_TX, "ping")
        app.click(S_TX_LOOP)
        app.set_text(S_INTERVAL, "300")
        app.click(S_SEND)
        wait_count(app, S_RECV, 4 * 4, timeout=10)
        app.click(S_SEND)    # stop
        stop.set()
        answering.join()
        app.sync()
        time.sleep(0.3)
        frames = self.frames()
        self.assertGreaterEqual(len(frames), 8)
        kinds = [f[1] for f in frames]
        pairs = len(kinds) // 2
        self.assertEqual(kinds[:2 * pairs], ["TX> ping", "RX< pong"] * pairs)
        times = [f[0] for f in frames]
        self.assertEqual(times, sorted(times), "frames in the order they happened")
        for i in range(0, 2 * pairs, 2):
            self.assertGreaterEqual(times[i + 1] - times[i], 40, "the answer comes after its ping")
        self.assertEqual(app.text(S_SENT_COUNT), str(4 * len([k for k in kinds if k.startswith("TX")])))


class NetFrames(FramesCommon, unittest.TestCase):
    RX, RX_HEX, RX_CLEAR, RECV = N_RX, N_RX_HEX, N_RX_CLEAR, N_RECV

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def setUp(self):
        self.received = 0
        app = self.app = self.s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(app.close)
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        self.peer = SendingPeer(self.s.peer_popen, "tcp", self.s.ADDR, 8801)
        self.addCleanup(self.peer.stop)
        self.assertEqual(self.peer.line(), "ready")
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)

    def settings(self, **opts):
        set_frames(self.app, net=opts)

    def feed(self, data):
        self.peer.send(data)

    def path(self, name):
        return fresh_path(self, name)

    def save_to(self, name):
        target = self.path(name)
        start_saving(self.app, N_RX_SAVE, name)
        self.assertEqual(self.app.text(N_RX), "T:\\" + name)
        return target

    def hex_save_with_frames(self, name):
        """Frames with time and marker (gap 300 ms), hex display, saving to name."""
        self.settings(time=True, sent=True, gap="300")
        self.app.click(N_RX_HEX)
        return self.save_to(name)

    def test_hex_save_with_timestamps_has_one_line_per_frame(self):
        app = self.app
        target = self.hex_save_with_frames("frames.txt")
        self.feed(b"abc")
        self.feed(b"\x00")             # the same frame
        self.received += 4
        wait_count(app, N_RECV, self.received)
        time.sleep(0.5)
        self.receive(bytes(range(256)))
        app.set_text(N_TX, "hi")
        app.click(N_SEND)
        wait_count(app, N_SENT_COUNT, 2)
        app.wait_text(N_SEND, "发送")
        self.receive(b"z")             # after a sent frame: a frame of its own
        app.sync()
        self.assertEqual(app.text(N_RX), "T:\\frames.txt", "saved, not shown")
        app.click(N_RX_SAVE)
        with open(target, "rb") as f:
            content = f.read().decode("ascii")
        self.assertTrue(content.endswith("\r\n"))
        rows = content[:-2].split("\r\n")
        self.assertEqual([HEAD.sub("", r, count=1) for r in rows], [
            "RX< 61 62 63 00 ", "RX< " + "".join("%02X " % b for b in range(256)), "TX> 68 69 ", "RX< 7A "])
        times = [ms_of_day(HEAD.match(r)) for r in rows]
        self.assertEqual(times, sorted(times))

    def test_hex_save_lines_end_when_frames_stop_and_when_saving_stops_after_the_link(self):
        app = self.app
        target = self.hex_save_with_frames("ends.txt")
        self.receive(b"ab")
        self.settings(time=False, sent=False)   # the open line ends here
        self.receive(b"c")
        self.settings(time=True, sent=True)
        self.receive(b"d")
        app.click(SESSION)   # the session closes, and its receive worker ends, before saving stops
        app.wait_text(NET_STATUS, "网络状态：连接已断开")
        app.click(N_RX_SAVE)
        with open(target, "rb") as f:
            content = f.read().decode("ascii")
        self.assertEqual(HEAD.sub("[t] ", content), "[t] RX< 61 62 \r\n63 [t] RX< 64 \r\n")

    def test_raw_save_with_timestamps_is_what_was_sent(self):
        app = self.app
        self.settings(time=True, sent=True, gap="0")
        target = self.save_to("raw.bin")
        data = bytes(range(256)) + b"\r\n\x00[00:00:00.000] RX< "
        self.receive(data[:100])
        time.sleep(0.1)
        self.receive(data[100:])
        app.set_text(N_TX, "out")
        app.click(N_SEND)
        wait_count(app, N_SENT_COUNT, 3)
        app.click(N_RX_SAVE)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data)

    def test_a_full_display_refuses_a_frame_whole(self):
        app = self.app
        self.settings(time=True, gap="1500")
        head = len("[00:00:00.000] ")
        line = bytes(0x30 + i % 40 for i in range(62)) + b"\r\n"
        room = 500
        big = (line * (1048576 // 64 + 1))[:1048576 - head - room]
        self.peer.tell(big.hex())   # answered once the program has read it all
        self.received += len(big)
        wait_count(app, N_RECV, self.received, timeout=120)
        self.assertEqual(self.peer.line(30), "sent %d" % len(big))

        def length():
            return app.send(WM_GETTEXTLENGTH, 0, 0, ctl=N_RX)
        self.assertEqual(length(), 1048576 - room)
        time.sleep(1.7)
        self.receive(b"x" * (room - 2 - head + 1))   # one character too many: refused whole
        self.assertEqual(length(), 1048576 - room)
        time.sleep(1.7)
        self.receive(b"y" * (room - 2 - head))       # exactly fits
        self.assertEqual(length(), 1048576)
        text = app.text(N_RX)
        self.assertNotIn("x", text)
        self.assertRegex(text[-(room - 2):], r"^\[\d\d:\d\d:\d\d\.\d\d\d\] y+$")
        self.assertEqual(app.text(N_RECV), str(self.received), "refused frames are counted")


if __name__ == "__main__":
    rig.main()
