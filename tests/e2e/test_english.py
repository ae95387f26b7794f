#!/usr/bin/env python3
"""linkbench in English, end to end. Started in an English locale (en_US:
system language 0x0409, ANSI code page 1252) the window, its menu (reached by
its access keys), the About, Ping and receive settings dialogs show the
English halves of the program's one table of texts (texts_table reads it
from linkbench/resources/texts.h); every warning and error box comes in
English with its English caption; the status texts and the captions that
change at run time are English; a Ping to 127.0.0.1 prints the lines of an
English system's ping; the text areas send and show bytes of code page 1252.
Under zh_TW (0x0404) the window is English as well."""
import os
import re
import subprocess
import unittest

import rig
import lb_ids as lb
from peers import SendingPeer, SerialPeer, TakingPeer, expect_box, fresh_path, wait_count
from smallfs import SmallFs
from test_serial import DEVICE_CLASSES, ENUM_ROOT, COM_INTERFACE, reg_file
from texts_table import LB, UNNAMED

ENGLISH = "en_US.UTF-8"
WM_COMMAND, WM_SYSCOMMAND, WM_CHAR, SC_KEYMENU, SC_CLOSE = 0x0111, 0x0112, 0x0102, 0xF100, 0xF060
# Fields that hold values, not captions: their texts are no table's.
VALUE_FIELDS = {lb.IDC_PORT_LIST, lb.IDC_DATABITS, lb.IDC_STOPBITS, lb.IDC_BAUD, lb.IDC_PARITY, lb.IDC_ADAPTER_LIST,
                lb.IDC_PROTOCOL, lb.IDC_LOCAL_PORT, lb.IDC_LOCAL_PORT_BOX, lb.IDC_TARGET_IP, lb.IDC_TARGET_PORT,
                lb.IDC_S_RX_AREA, lb.IDC_N_RX_AREA, lb.IDC_S_TX_AREA, lb.IDC_N_TX_AREA, lb.IDC_S_INTERVAL,
                lb.IDC_N_INTERVAL, lb.IDC_S_RX_FRAME, lb.IDC_N_RX_FRAME, lb.IDC_S_TX_FRAME, lb.IDC_N_TX_FRAME}


def en(name, *args):
    """The English half of a pair of the table, formatted with args."""
    return LB.en(name) % args if args else LB.en(name)


def controls_of(dialog):
    """{control: English text} of a dialog template's table; unnamed labels
    as a sorted list under UNNAMED."""
    out, unnamed = {}, []
    for cid, (_, english) in LB.dialog(dialog)["controls"]:
        if cid == UNNAMED:
            unnamed.append(english)
        else:
            out[cid] = english
    if unnamed:
        out[UNNAMED] = sorted(unnamed)
    return out


def shown_texts(app, win=None):
    """{control: text} of a window's own children; unnamed ones as a sorted
    list under UNNAMED."""
    win = app.main if win is None else win
    out, unnamed = {}, []
    for c in app.children(win=win):
        if c["parent"] != win:
            continue
        if c["id"] == UNNAMED:
            unnamed.append(c["text"])
        else:
            out[c["id"]] = c["text"]
    if unnamed:
        out[UNNAMED] = sorted(unnamed)
    return out


class English(unittest.TestCase):
    """A linkbench in English for every test."""
    program = "linkbench"
    locale = ENGLISH

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def setUp(self):
        self.app = self.s.start(self.program, locale=self.locale)
        self.addCleanup(self.app.close)

    def box(self, caption, text, owner=None, icon=None, answer="OK"):
        """Waits for the box, checks its caption (the table's English one),
        text, owner (the main window unless given) and icon; answers it."""
        app = self.app
        return expect_box(self, app, en(caption), text, app.main if owner is None else owner, icon, answer)

    def menu_keys(self, bar_key, entry_key):
        """Opens a drop-down of the menu bar by its access key and, once it
        shows, chooses an entry by its own, as Alt and the letters would."""
        app = self.app

        def drop_down_shown():
            return any(w["cls"] == "#32768" and w["visible"] for w in app.windows())
        app.post(WM_SYSCOMMAND, SC_KEYMENU, ord(bar_key))
        app.wait_until(drop_down_shown, what="the drop-down of %r" % bar_key)
        app.post(WM_CHAR, ord(entry_key), 0)

    def peer(self, popen, *argv, first="ready"):
        p = TakingPeer(popen, *argv)
        self.addCleanup(p.stop)
        if first:
            self.assertEqual(p.line(), first)
        return p


class Window(English):
    def test_every_control_shows_its_english_text(self):
        app, s = self.app, self.s
        self.assertEqual(app.text(), en("kTitle"))
        expected = controls_of(lb.IDD_MAIN)
        # Set by the initialisation: the caption of the TCP server mode and
        # the chosen adapter's address.
        expected[lb.IDC_SESSION] = en("kListen")
        mac = s.host_run(["cat", "/sys/class/net/%s/address" % s.veth]).stdout.decode().strip()
        expected[lb.IDC_ADAPTER_INFO] = "IP:%s MAC:%s" % (s.ADDR, mac.upper().replace(":", "-"))
        shown = shown_texts(app)
        self.assertEqual(set(shown), set(expected) | VALUE_FIELDS, "the window's controls")
        for cid, text in expected.items():
            self.assertEqual(shown[cid], text, "control %d" % cid)
        for cid in VALUE_FIELDS:
            self.assertTrue(shown[cid].isascii(), "value field %d: %r" % (cid, shown[cid]))
        self.assertEqual(shown[lb.IDC_LOCAL_PORT], "8801")
        for combo in (lb.IDC_PORT_LIST, lb.IDC_DATABITS, lb.IDC_STOPBITS, lb.IDC_BAUD, lb.IDC_PARITY,
                      lb.IDC_PROTOCOL):
            _, items = app.combo(combo)
            self.assertTrue(items and all(i.isascii() for i in items), items)

    def test_every_menu_command_opens_its_dialog_in_english(self):
        # Each entry of the menu but Exit opens a dialog of the table: its
        # caption and every control of its table show their English texts.
        app = self.app
        captions = {LB.dialog(d)["caption"][1]: d for d in LB.dialogs if d != lb.IDD_MAIN}
        for _, command, (_, entry) in LB.dialog(lb.IDD_MAIN)["menu"]:
            if command in (0, lb.IDM_EXIT):
                continue
            with self.subTest(entry=entry):
                app.menu(command)
                box = app.wait_until(lambda: next((b for b in app.boxes() if b.caption in captions), None),
                                     what="the dialog of %r" % entry)
                shown = shown_texts(app, box.hwnd)
                for cid, text in controls_of(captions[box.caption]).items():
                    self.assertEqual(shown.get(cid), text, "%s: control %d" % (box.caption, cid))
                app.post(WM_COMMAND, 2, 0, win=box.hwnd)
                app.wait_until(lambda: not app.boxes(), what="%s closed" % box.caption)
                app.sync()

    def test_menu_access_keys(self):
        app = self.app
        # File > Exit: the question, answered No.
        self.menu_keys("f", "x")
        box = self.box("kNoticeCaption", en("kExitQuestion"), icon="warning", answer=None)
        self.assertEqual([t for _, t in box.buttons], ["&Yes", "&No"])
        box.answer("No")
        app.sync()  # the window's thread is out of the box's loop before the next keys
        self.assertTrue(app.alive())
        # Help > About, Tools > Receive Settings..., Tools > Ping... (which
        # checks the Ping box while the dialog is open).
        for keys, dialog in ((("h", "a"), lb.IDD_ABOUT), (("t", "r"), lb.IDD_RECEIVE_SETTINGS),
                             (("t", "p"), lb.IDD_PING)):
            self.menu_keys(*keys)
            box = app.wait_box(caption=LB.dialog(dialog)["caption"][1])
            if dialog == lb.IDD_PING:
                self.assertEqual(app.checked(lb.IDC_PING), 1)
            app.post(WM_COMMAND, 2, 0, win=box.hwnd)
            app.wait_until(lambda: not app.boxes(), what="dialog closed")
            app.sync()
        self.assertEqual(app.checked(lb.IDC_PING), 0)

    def test_receive_settings_refuse_a_gap_in_english(self):
        app = self.app
        app.menu(lb.IDM_RECEIVE_SETTINGS)
        rs = app.wait_box(caption=LB.dialog(lb.IDD_RECEIVE_SETTINGS)["caption"][1])
        app.set_text(lb.IDC_RS_N_GAP, "x", win=rs.hwnd)
        app.post(WM_COMMAND, 1, 0, win=rs.hwnd)
        self.box("kNoticeCaption", en("kGapRefused"), owner=rs.hwnd)
        app.post(WM_COMMAND, 2, 0, win=rs.hwnd)
        app.wait_until(lambda: not app.boxes(), what="receive settings closed")


class SerialPane(English):
    def test_captions_status_texts_and_warnings(self):
        app = self.app
        peer = SerialPeer(self.s)
        self.addCleanup(peer.close)
        # A send with the port closed, and a repeated send every 0 ms.
        app.set_text(lb.IDC_S_TX_AREA, "AB")
        app.click(lb.IDC_S_SEND)
        self.box("kWarningCaption", en("kSerialNotOpenToSend"), icon="warning")
        app.click(lb.IDC_S_TX_LOOP)
        self.assertEqual(app.text(lb.IDC_S_SEND), en("kStartSending"))
        app.set_text(lb.IDC_S_INTERVAL, "0")
        app.click(lb.IDC_S_SEND)
        self.box("kWarningCaption", en("kZeroInterval"), icon="warning")
        app.set_text(lb.IDC_S_INTERVAL, "100")
        # Open, a repeated send and its stop, close.
        _, ports = app.combo(lb.IDC_PORT_LIST)
        app.select(lb.IDC_PORT_LIST, ports.index("COM7"))
        app.click(lb.IDC_OPEN_PORT)
        self.assertEqual(app.text(lb.IDC_SERIAL_STATUS), en("kSerialOpened", "COM7"))
        self.assertEqual(app.text(lb.IDC_OPEN_PORT), en("kClose"))
        app.click(lb.IDC_S_SEND)
        self.assertEqual(app.text(lb.IDC_S_SEND), en("kStopSending"))
        self.assertEqual(peer.read(4)[:4], b"ABAB")
        app.click(lb.IDC_S_SEND)
        self.assertEqual(app.text(lb.IDC_S_SEND), en("kStartSending"))
        app.click(lb.IDC_S_TX_LOOP)
        self.assertEqual(app.text(lb.IDC_S_SEND), en("kSend"))
        app.click(lb.IDC_OPEN_PORT)
        self.assertEqual(app.text(lb.IDC_SERIAL_STATUS), en("kSerialClosed"))
        self.assertEqual(app.text(lb.IDC_OPEN_PORT), en("kOpen"))
        app.no_box(0.2)

    def test_a_port_that_cannot_be_opened(self):
        # A port of the device-setup service whose device path leads nowhere.
        s, app = self.s, self.app
        path = os.path.join(s.tmp, "english-port.reg")
        reg_file(path, [(0, "COM42")])

        def wine(*args):
            return subprocess.run(rig._session.in_ns(s.ns, ["wine"] + list(args)), env=s.env(), cwd=s.tmp,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=60).returncode

        def remove():
            wine("reg", "delete", "%s\\##?#ROOT#LBSERIALTEST#0000#%s" % (DEVICE_CLASSES, COM_INTERFACE.lower()), "/f")
            wine("reg", "delete", ENUM_ROOT, "/f")
        self.addCleanup(remove)
        self.assertEqual(wine("regedit", "/S", path), 0)
        link = os.path.join(s.prefix, "dosdevices", "com42")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.join(s.tmp, "no-such-port"), link)
        self.addCleanup(os.remove, link)
        app.click(lb.IDC_SCAN)
        _, ports = app.combo(lb.IDC_PORT_LIST)
        app.select(lb.IDC_PORT_LIST, ports.index("COM42"))
        app.click(lb.IDC_OPEN_PORT)
        self.box("kNoticeCaption", en("kPortUnavailable"), icon="warning")
        self.assertEqual(app.text(lb.IDC_SERIAL_STATUS), en("kSerialNotOpen"))


class NetworkPane(English):
    def hold_udp(self, address, port):
        """A UDP socket of another program on address and port (the Wine
        namespace) for the rest of the test."""
        p = self.s.host_popen(["python3", "-c", "import socket, sys, time\n"
                               "u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                               "u.bind((sys.argv[1], int(sys.argv[2])))\n"
                               "print('held', flush=True)\n"
                               "time.sleep(120)\n", address, str(port)], stdout=subprocess.PIPE)
        self.addCleanup(p.stdout.close)
        self.addCleanup(p.wait)
        self.addCleanup(p.kill)
        self.assertEqual(p.stdout.readline().strip(), b"held")

    def test_modes_sessions_and_errors(self):
        s, app = self.s, self.app
        status = lb.IDC_NET_STATUS
        # The captions of the modes and the system-chosen local port.
        self.assertEqual((app.text(lb.IDC_SESSION), app.text(lb.IDC_LOCAL_PORT)), (en("kListen"), "8801"))
        app.select(lb.IDC_PROTOCOL, 0)
        self.assertEqual((app.text(lb.IDC_SESSION), app.text(lb.IDC_LOCAL_PORT)), (en("kCreate"), en("kAnyLocalPort")))
        app.select(lb.IDC_PROTOCOL, 2)
        self.assertEqual((app.text(lb.IDC_SESSION), app.text(lb.IDC_LOCAL_PORT)), (en("kConnect"), en("kAnyLocalPort")))
        # A bad port field, and an address with an empty field.
        app.set_text(lb.IDC_TARGET_PORT, "0")
        app.click(lb.IDC_SESSION)
        self.box("kErrorCaption", en("kBadPort"), icon="error")
        app.set_text(lb.IDC_TARGET_PORT, "8800")
        app.ip_clear(lb.IDC_TARGET_IP)
        app.click(lb.IDC_SESSION)
        self.box("kErrorCaption", en("kBadAddress"))
        # A client whose server refuses, then one that is served and whose
        # server goes away: sends find no connection.
        app.ip_set(lb.IDC_TARGET_IP, s.PEER)
        app.set_text(lb.IDC_TARGET_PORT, "47041")
        app.click(lb.IDC_SESSION)
        self.box("kErrorCaption", en("kConnectFailed"))
        server = self.peer(s.peer_popen, "tcp-server", s.PEER, 47041, first="listening")
        app.click(lb.IDC_SESSION)
        self.assertEqual(server.line(), "ready")
        self.assertEqual((app.text(status), app.text(lb.IDC_SESSION)), (en("kNetConnected"), en("kDisconnect")))
        server.say("close")
        app.wait_text(status, en("kNetServerGone"))
        self.assertEqual(app.text(lb.IDC_SESSION), en("kConnect"))
        app.set_text(lb.IDC_N_TX_AREA, "AB")
        app.click(lb.IDC_N_SEND)
        self.box("kWarningCaption", en("kNoConnection"), icon="warning")

        # UDP: a taken fixed port, then the open endpoint and a send with
        # characters that are no hex.
        app.select(lb.IDC_PROTOCOL, 0)
        self.hold_udp(s.ADDR, 47042)
        app.click(lb.IDC_LOCAL_PORT_BOX)
        app.set_text(lb.IDC_LOCAL_PORT, "47042")
        app.click(lb.IDC_SESSION)
        self.box("kErrorCaption", en("kUdpBindFailed"))
        app.click(lb.IDC_LOCAL_PORT_BOX)
        taker = self.peer(s.peer_popen, "udp", s.PEER, 47043)
        app.set_text(lb.IDC_TARGET_PORT, "47043")
        app.click(lb.IDC_SESSION)
        self.assertEqual((app.text(status), app.text(lb.IDC_SESSION)), (en("kNetUdpOpen"), en("kDisconnect")))
        app.click(lb.IDC_N_TX_HEX)
        app.set_text(lb.IDC_N_TX_AREA, "41 G")
        app.click(lb.IDC_N_SEND)
        self.box("kWarningCaption", en("kNonHex"), icon="warning")
        self.assertEqual(taker.got(2), b"\x41\x00")
        app.click(lb.IDC_N_TX_HEX)
        app.click(lb.IDC_SESSION)
        self.assertEqual(app.text(status), en("kNetClosed"))

        # The TCP server: a send without a client, a second instance on the
        # same port, a client that comes and goes.
        app.select(lb.IDC_PROTOCOL, 1)
        app.click(lb.IDC_N_SEND)
        self.box("kWarningCaption", en("kNoClient"), icon="warning")
        app.click(lb.IDC_SESSION)
        self.assertEqual((app.text(status), app.text(lb.IDC_SESSION)), (en("kNetListening"), en("kDisconnect")))
        other = s.start("linkbench", locale=ENGLISH)
        try:
            other.click(lb.IDC_SESSION)
            box = other.wait_box(caption=en("kErrorCaption"))
            self.assertEqual(box.text, en("kPortInUse"))
            box.answer("OK")
        finally:
            other.close()
        client = self.peer(s.peer_popen, "tcp-client", s.ADDR, 8801)
        app.wait_text(status, en("kNetClientConnected"), timeout=3)
        client_text = re.escape(LB.en("kNetClientAddress")).replace("%s", re.escape(s.PEER)).replace("%u", r"\d+")
        app.wait_text(status, lambda t: re.fullmatch(client_text, t) is not None, timeout=4)
        client.say("close")
        app.wait_text(status, en("kNetClientGone"))
        app.click(lb.IDC_SESSION)
        self.assertEqual((app.text(status), app.text(lb.IDC_SESSION)), (en("kNetClosed"), en("kListen")))
        app.no_box(0.2)

    def test_text_areas_hold_bytes_of_code_page_1252(self):
        # é and € are one byte each in code page 1252 (0xE9, 0x80) and go out
        # and come in as such.
        s, app = self.s, self.app
        app.select(lb.IDC_PROTOCOL, 0)
        app.ip_set(lb.IDC_TARGET_IP, s.PEER)
        app.set_text(lb.IDC_TARGET_PORT, "47044")
        app.click(lb.IDC_LOCAL_PORT_BOX)
        app.set_text(lb.IDC_LOCAL_PORT, "47045")
        taker = self.peer(s.peer_popen, "udp", s.PEER, 47044)
        app.click(lb.IDC_SESSION)
        app.wait_text(lb.IDC_NET_STATUS, en("kNetUdpOpen"))
        app.set_text(lb.IDC_N_TX_AREA, "é€")
        app.click(lb.IDC_N_SEND)
        wait_count(app, lb.IDC_N_SENT, 2)
        self.assertEqual(taker.got(2), b"\xe9\x80")
        sender = SendingPeer(s.peer_popen, "udp", s.ADDR, 47045, s.PEER)
        self.addCleanup(sender.stop)
        self.assertEqual(sender.line(), "ready")
        sender.send(b"\xe9\x80\xe4")
        wait_count(app, lb.IDC_N_RECV, 3)
        self.assertEqual(app.text(lb.IDC_N_RX_AREA), "é€ä")
        app.click(lb.IDC_N_RX_HEX)
        self.assertEqual(app.text(lb.IDC_N_RX_AREA), "E9 80 E4 ")


class Files(English):
    def test_files_that_cannot_be_opened(self):
        app = self.app
        target = fresh_path(self, "english-locked.txt")
        with open(target, "wb") as f:
            f.write(b"keep")
        subprocess.run(["chattr", "+i", target], check=True)
        self.addCleanup(subprocess.run, ["chattr", "-i", target])
        app.click(lb.IDC_S_RX_SAVE)
        app.wait_box()
        app.file_dialog(r"T:\english-locked.txt")
        self.box("kFileErrorCaption", en("kFileOpenFailed"), icon="error")
        self.assertEqual(app.checked(lb.IDC_S_RX_SAVE), 0)
        app.click(lb.IDC_N_TX_FILE)
        app.wait_box()
        app.file_dialog(r"T:\no such file.bin")
        self.box("kFileErrorCaption", en("kFileOpenFailed"), owner=0, icon="error")

    def test_the_save_file_on_a_full_disk(self):
        s, app = self.s, self.app
        fs = SmallFs(s, "english-full", 64)
        self.addCleanup(fs.unmount, lazy=True)
        app.click(lb.IDC_S_RX_SAVE)
        app.wait_box()
        app.file_dialog(fs.winpath + "\\rx.txt")
        app.sync()
        self.assertEqual(app.checked(lb.IDC_S_RX_SAVE), 1)
        _, ports = app.combo(lb.IDC_PORT_LIST)
        app.select(lb.IDC_PORT_LIST, ports.index("COM7"))
        app.click(lb.IDC_OPEN_PORT)
        peer = SerialPeer(s)
        self.addCleanup(peer.close)
        data = b"x" * (96 * 1024)
        peer.write(data)
        self.box("kFileErrorCaption", en("kFileWriteFailed"), icon="error")
        wait_count(app, lb.IDC_S_RECV, len(data), timeout=20)
        self.assertEqual(app.checked(lb.IDC_S_RX_SAVE), 0)
        app.click(lb.IDC_OPEN_PORT)


class Ping(English):
    def open_ping(self, address):
        app = self.app
        app.ip_set(lb.IDC_TARGET_IP, address)
        app.click(lb.IDC_PING)
        return app.wait_dialog(LB.dialog(lb.IDD_PING)["caption"][1])

    def run_to_the_end(self, dlg, timeout=15):
        """Clicks Ping and returns the output once the statistics are there
        and the button is enabled again."""
        app = self.app
        app.click(lb.IDC_PING_START, win=dlg)
        statistics = en("kPingStatistics").split("%s")[0]
        return app.wait_until(lambda: app.enabled(lb.IDC_PING_START, win=dlg) and
                              statistics in app.text(lb.IDC_PING_OUTPUT, win=dlg) and
                              app.text(lb.IDC_PING_OUTPUT, win=dlg), timeout=timeout, what="the run's end")

    def test_loopback_prints_the_english_lines(self):
        app = self.app
        dlg = self.open_ping("127.0.0.1")
        out = self.run_to_the_end(dlg)
        reply = re.escape(en("kPingReply", "127.0.0.1", 64)) + "(?:%s|%s)" % (
            re.escape(en("kPingTimeBelow1")), re.escape(en("kPingTime")).replace("%u", r"\d+"))
        whole = re.escape(en("kPingHeader", "127.0.0.1")) + "(?:%s){4}" % reply + re.escape(
            en("kPingStatistics", "127.0.0.1", 4, 4, 0))
        self.assertRegex(out, "^%s$" % whole)
        self.assertTrue(out.startswith("Pinging 127.0.0.1 with 64 bytes of data:\r\nReply from 127.0.0.1: bytes=64 "))
        self.assertTrue(out.endswith("\r\nPing statistics for 127.0.0.1:\r\n\tPackets: Sent = 4, Received = 4, "
                                     "Lost = 0\r\n\r\n\r\n"), out)
        # An address with an empty field.
        app.ip_clear(lb.IDC_PING_ADDRESS, win=dlg)
        app.click(lb.IDC_PING_START, win=dlg)
        self.box("kErrorCaption", en("kBadAddress"), owner=dlg, icon="error")
        app.wait_until(lambda: app.enabled(lb.IDC_PING_START, win=dlg), what="Ping enabled again")
        self.assertEqual(app.text(lb.IDC_PING_OUTPUT, win=dlg), out)
        app.click(lb.IDC_PING_EXIT, win=dlg)


class PingWithoutRawSocket(English):
    program = "linkbench_no_raw_socket"

    def test_every_send_fails(self):
        app = self.app
        app.ip_set(lb.IDC_TARGET_IP, self.s.PEER)
        app.click(lb.IDC_PING)
        dlg = app.wait_dialog(LB.dialog(lb.IDD_PING)["caption"][1])
        app.click(lb.IDC_PING_START, win=dlg)
        expected = (en("kPingHeader", self.s.PEER) + en("kPingSendFailed") * 4 +
                    en("kPingStatistics", self.s.PEER, 0, 0, 0))
        self.assertEqual(expected.count("Send failed.\r\n"), 4)
        app.wait_text(lb.IDC_PING_OUTPUT, expected, timeout=10, win=dlg)
        app.click(lb.IDC_PING_EXIT, win=dlg)


class Taiwan(English):
    """Chinese of another region: English, as for every system language but
    Chinese (PRC)."""
    locale = "zh_TW.UTF-8"

    def test_the_window_is_english(self):
        app = self.app
        self.assertEqual(app.text(), en("kTitle"))
        expected = controls_of(lb.IDD_MAIN)
        expected[lb.IDC_SESSION] = en("kListen")
        shown = shown_texts(app)
        for cid in (lb.IDC_SERIAL_GROUP, lb.IDC_NET_GROUP, lb.IDC_S_RX_SAVE, lb.IDC_N_TX_LOOP, lb.IDC_SESSION,
                    lb.IDC_SERIAL_STATUS, lb.IDC_NET_STATUS, lb.IDC_PING):
            self.assertEqual(shown[cid], expected[cid], "control %d" % cid)
        app.post(WM_SYSCOMMAND, SC_CLOSE, 0)
        self.box("kNoticeCaption", en("kExitQuestion"), answer="No")


if __name__ == "__main__":
    rig.main()
