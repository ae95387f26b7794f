#!/usr/bin/env python3
"""linkbench saving received data, end to end: the save dialog (filters,
default extension, a long path, cancel), raw and hex files, the display
while saving, chunks that arrive while the dialog is open, a file that cannot
be created, the file kept across closing and reopening the port, a
network stream saved byte for byte, and a save file on a disk that fills up
(on both panes)."""
import os
import subprocess
import unittest

import rig
import lb_ids as lb
from peers import (STREAM, SendingPeer, SerialPaneCase, SerialPeer, ScriptPeer, expect_box, fresh_path, open_serial,
                   stream_bytes, wait_count)
from rig import is_file_dialog
from smallfs import SmallFs

S_RX = lb.IDC_S_RX_AREA
S_RX_HEX = lb.IDC_S_RX_HEX
S_RX_STOP = lb.IDC_S_RX_STOP
S_RX_SAVE = lb.IDC_S_RX_SAVE
S_RX_CLEAR = lb.IDC_S_RX_CLEAR
S_RECV = lb.IDC_S_RECV
N_RX = lb.IDC_N_RX_AREA
N_RX_HEX = lb.IDC_N_RX_HEX
N_RX_STOP = lb.IDC_N_RX_STOP
N_RX_SAVE = lb.IDC_N_RX_SAVE
N_RX_CLEAR = lb.IDC_N_RX_CLEAR
N_RECV = lb.IDC_N_RECV
SESSION, NET_STATUS = lb.IDC_SESSION, lb.IDC_NET_STATUS
WRITE_FAILED = "文件写入失败，已停止保存！"
FILE_TYPES = 0x470   # the file-type list of the common dialogs


class SaveSerial(SerialPaneCase):
    def setUp(self):
        super().setUp()
        self.received = 0

    def receive(self, data):
        self.peer.write(data)
        self.received += len(data)
        wait_count(self.app, S_RECV, self.received)

    def path(self, name):
        return fresh_path(self, name)

    def choose(self, win_path):
        app = self.app
        app.click(S_RX_SAVE)
        box = app.wait_box()
        self.assertEqual(box.owner, app.main)   # the save dialog belongs to the main window
        _, types = app.combo(FILE_TYPES, win=box.hwnd)
        self.assertEqual(types, ["Text Files(*.txt)", "All Files"])
        app.file_dialog(win_path)
        app.sync()
        return box

    def saving_state(self):
        app = self.app
        return [app.enabled(i) for i in (S_RX, S_RX_HEX, S_RX_CLEAR, S_RX_STOP, S_RX_SAVE)], app.checked(S_RX_SAVE)

    def test_raw_save_with_default_extension_replacing_the_file(self):
        app = self.app
        target = self.path("rx.txt")
        with open(target, "wb") as f:
            f.write(b"old contents that must go")
        self.receive(b"shown")
        self.choose(r"T:\rx")   # ".txt" is added
        self.assertEqual(app.text(S_RX), r"T:\rx.txt")
        self.assertEqual(self.saving_state(), ([False, False, False, False, True], 1))
        data = bytes(range(256)) + b"1\x002"
        self.receive(data[:100])
        self.receive(data[100:])
        app.sync()
        self.assertEqual(app.text(S_RX), r"T:\rx.txt")   # saved, not shown
        app.click(S_RX_SAVE)   # closes the file
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data)
        self.assertEqual(self.saving_state(), ([True, True, True, True, True], 0))
        self.assertEqual(app.text(S_RX), "")
        self.receive(b"again")
        self.assertEqual(app.text(S_RX), "again")

    def test_hex_save_writes_groups_without_line_breaks(self):
        app = self.app
        target = self.path("hex.txt")
        app.click(S_RX_HEX)
        self.choose(r"T:\hex.txt")
        self.receive(b"\x31\x32")
        chunk = bytes((i * 5) & 0xFF for i in range(2000))
        self.receive(chunk)
        app.click(S_RX_SAVE)
        with open(target, "rb") as f:
            content = f.read()
        self.assertEqual(content[:6], b"31 32 ")
        self.assertEqual(len(content) - 6, 6000)
        self.assertEqual(content[6:], "".join("%02X " % b for b in chunk).encode())

    def test_long_path_and_cancel(self):
        app = self.app
        folder = os.path.join(self.s.tmp, "a folder with a rather long name for saving received data")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, "received bytes of the serial pane.txt")
        if os.path.exists(target):
            os.unlink(target)
        win = self.s.winpath(target)
        self.assertGreater(len(win), 63)
        self.choose(win)
        self.assertEqual(app.text(S_RX), win)
        self.receive(b"long path")
        app.click(S_RX_SAVE)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"long path")
        # Cancel: the box is unchecked and nothing else changes.
        self.receive(b"xyz")
        app.click(S_RX_SAVE)
        box = app.wait_box()
        box.answer("Cancel")
        app.sync()
        self.assertEqual(app.checked(S_RX_SAVE), 0)
        self.assertEqual(app.text(S_RX), "xyz")
        self.assertTrue(app.enabled(S_RX))

    def test_file_that_cannot_be_created(self):
        app = self.app
        target = self.path("locked.txt")
        with open(target, "wb") as f:
            f.write(b"keep")
        subprocess.run(["chattr", "+i", target], check=True)
        self.addCleanup(subprocess.run, ["chattr", "-i", target])
        self.receive(b"before")
        app.click(S_RX_SAVE)
        app.wait_box()
        app.file_dialog(r"T:\locked.txt")
        expect_box(self, app, " 信息提示 ", "文件打开失败！", app.main, icon="error")
        self.assertEqual(app.checked(S_RX_SAVE), 0)
        self.assertEqual(app.text(S_RX), "before")
        self.assertEqual(self.saving_state(), ([True, True, True, True, True], 0))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"keep")

    def test_chunks_during_the_dialog_are_dropped_and_the_file_outlives_the_port(self):
        app = self.app
        target = self.path("kept.txt")
        app.click(S_RX_SAVE)
        dialog = app.wait_box()
        self.assertTrue(is_file_dialog(app, dialog), dialog)
        self.receive(b"while the dialog is open")   # counted, neither saved nor shown
        self.assertTrue(any(b.hwnd == dialog.hwnd for b in app.boxes()), "the chunk came while the dialog was open")
        self.assertEqual(app.text(S_RX), "")
        app.file_dialog(r"T:\kept.txt")
        app.sync()
        self.receive(b"first port session;")
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口已关闭")
        open_serial(app)
        self.receive(b"second one")
        app.click(S_RX_SAVE)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"first port session;second one")


class SaveNet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def test_tcp_stream_is_saved_byte_for_byte(self):
        s = self.s
        app = s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(app.close)
        target = os.path.join(s.tdrive, "net.bin")
        if os.path.exists(target):
            os.unlink(target)
        self.addCleanup(lambda: os.path.exists(target) and os.unlink(target))
        app.click(N_RX_SAVE)
        app.wait_box()
        app.file_dialog(r"T:\net.bin")
        app.sync()
        self.assertEqual(app.text(N_RX), r"T:\net.bin")
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        size = 3 * 1024 * 1024 + 123
        p = ScriptPeer(s.peer_popen, STREAM, [s.ADDR, 8801, size, "bytes", 10])
        self.addCleanup(p.stop)
        self.assertEqual(p.line(), "ready")
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        self.assertEqual(p.say("go", timeout=60), "sent")
        wait_count(app, N_RECV, size, timeout=60)
        # The window answers while the stream runs and after it.
        self.assertIsNotNone(app.sync(timeout_ms=2000))
        app.click(N_RX_SAVE)
        with open(target, "rb") as f:
            self.assertTrue(f.read() == stream_bytes(size), "saved file differs from the stream")
        p.tell("done")


class SaveOnFullDisk(unittest.TestCase):
    """A save file on a small filesystem that the stream fills: at the first
    failed write saving stops as unchecking the box does (box unchecked, file
    closed, display enabled and emptied), one error box owned by the main
    window says so, and the counter counts every byte. The rest of the
    stream is shown."""
    FS_KIB = 256
    PANES = (
        # name, display, hex, stop, save, clear, received counter
        ("serial", S_RX, S_RX_HEX, S_RX_STOP, S_RX_SAVE, S_RX_CLEAR, S_RECV),
        ("network", N_RX, N_RX_HEX, N_RX_STOP, N_RX_SAVE, N_RX_CLEAR, N_RECV),
    )

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def link_serial(self, app):
        open_serial(app)
        peer = SerialPeer(self.s)
        self.addCleanup(peer.close)
        return peer.write

    def link_network(self, app):
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        peer = SendingPeer(self.s.peer_popen, "tcp", self.s.ADDR, 8801)
        self.addCleanup(peer.stop)
        self.assertEqual(peer.line(), "ready")
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        return peer.send

    def test_saving_stops_at_the_first_failed_write(self):
        for pane in self.PANES:
            with self.subTest(pane=pane[0]):
                fs = SmallFs(self.s, "full", self.FS_KIB)
                app = self.s.start("linkbench", locale="zh_CN.UTF-8")
                try:
                    self.fill_the_disk(app, fs, *pane)
                finally:
                    app.close()
                    fs.unmount(lazy=True)

    def fill_the_disk(self, app, fs, name, rx, hex_box, stop, save, clear, counter):
        # Printable bytes, so that what the display shows can be compared.
        data = bytes(0x21 + (i * 7) % 90 for i in range((self.FS_KIB + 64) * 1024))
        app.click(save)
        app.wait_box()
        app.file_dialog(fs.winpath + "\\rx.txt")
        app.sync()
        self.assertEqual(app.text(rx), fs.winpath + "\\rx.txt")
        self.assertTrue(fs.held_open("rx.txt"))
        send = getattr(self, "link_" + name)(app)
        send(data)
        box = expect_box(self, app, " 信息提示 ", WRITE_FAILED, app.main, icon="error", answer=None)
        wait_count(app, counter, len(data), timeout=20)
        self.assertEqual(app.checked(save), 0)
        self.assertEqual([app.enabled(i) for i in (rx, hex_box, clear, stop, save)], [True] * 5)
        self.assertFalse(fs.held_open("rx.txt"), "the save file is still open")
        saved = fs.read("rx.txt")
        self.assertGreater(len(saved), 0)
        self.assertLessEqual(len(saved), fs.size)
        self.assertTrue(data.startswith(saved), "the file holds other bytes than the stream's start")
        shown = app.text(rx).encode("ascii")
        self.assertTrue(data.endswith(shown), "the display holds other bytes than the stream's end")
        self.assertLessEqual(len(saved) + len(shown), len(data))
        box.answer("OK")
        app.sync()
        app.no_box()
        send(b"again")
        wait_count(app, counter, len(data) + 5)
        self.assertTrue(app.text(rx).endswith("again"))


if __name__ == "__main__":
    rig.main()
