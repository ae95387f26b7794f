#!/usr/bin/env python3
"""linkbench transmit path on the serial pane, end to end through a real pty
COM port: text with and without CR LF, hex, text that came from hex, every
byte value, the interval check, single and loop jobs with their captions and
boxes, stopping by the button and by closing the port, and file sends."""
import os

import rig
import lb_ids as lb
from peers import SerialPaneCase, every_byte, every_byte_hex, expect_box, open_serial, single_send

S_TX = lb.IDC_S_TX_AREA
S_TX_HEX = lb.IDC_S_TX_HEX
S_TX_FILE = lb.IDC_S_TX_FILE
S_TX_NEWLINE = lb.IDC_S_TX_NEWLINE
S_TX_LOOP = lb.IDC_S_TX_LOOP
S_INTERVAL = lb.IDC_S_INTERVAL
S_TX_CLEAR = lb.IDC_S_TX_CLEAR
S_SEND = lb.IDC_S_SEND
S_SENT = lb.IDC_S_SENT


class SerialSend(SerialPaneCase):
    open_port = False

    def single(self, expected_count):
        single_send(self.app, S_SEND, S_SENT, expected_count)

    def boxes(self):
        return self.app.enabled(S_TX_LOOP), self.app.enabled(S_TX_FILE)

    def test_refused_while_the_port_is_closed(self):
        app = self.app
        app.set_text(S_TX, "AB")
        app.click(S_SEND)
        expect_box(self, app, "警告", "串口未打开，无法发送数据", app.main, icon="warning")
        self.assertEqual((app.text(S_SEND), app.text(S_SENT)), ("发送", "0"))
        self.assertEqual(self.peer.quiet(0.3), b"")

    def test_text_with_new_line_and_empty_areas(self):
        app = self.app
        open_serial(app)
        app.set_text(S_TX, "AB")
        app.click(S_TX_NEWLINE)
        self.single(4)
        self.assertEqual(self.peer.read(4), b"\r\nAB")
        self.peer.take()
        # An empty area sends nothing, with or without the new line; the
        # single job ends at once.
        app.set_text(S_TX, "")
        for _ in range(2):
            app.click(S_SEND)
            app.wait_text(S_SEND, "发送")
            app.click(S_TX_NEWLINE)
        self.assertEqual(self.peer.quiet(0.3), b"")
        self.assertEqual(app.text(S_SENT), "4")

    def test_every_byte_value_from_hex_and_from_text_that_came_from_hex(self):
        app = self.app
        open_serial(app)
        app.click(S_TX_HEX)
        app.set_text(S_TX, every_byte_hex())
        self.single(512)
        self.assertEqual(self.peer.read(512), every_byte())
        self.peer.take()
        app.click(S_TX_HEX)   # to text; the zero byte is a listed stand-in
        self.single(1024)
        self.assertEqual(self.peer.read(512), every_byte())
        self.peer.take()
        # Larger than one chunk: 3000 bytes in chunks of 512.
        data = bytes((i * 7 + 3) & 0xFF for i in range(3000))
        app.click(S_TX_HEX)
        app.set_text(S_TX, "".join("%02X " % b for b in data))
        self.single(1024 + 3000)
        self.assertTrue(self.peer.read(3000) == data)

    def test_interval_check_loop_job_and_stop(self):
        app = self.app
        open_serial(app)
        app.set_text(S_TX, "ping;")
        app.set_text(S_INTERVAL, "0")
        app.click(S_TX_LOOP)
        self.assertEqual(app.text(S_SEND), "开始发送")
        app.click(S_SEND)
        expect_box(self, app, "警告", "时间间隔值不能为 \"0\" ！", app.main, icon="warning")
        self.assertEqual(app.text(S_SEND), "开始发送")
        self.assertEqual(self.peer.quiet(0.2), b"")
        # A single send does not look at the interval.
        app.click(S_TX_LOOP)
        self.single(5)
        self.assertEqual(self.peer.read(5), b"ping;")
        self.peer.take()
        # A loop job: every 100 ms, boxes locked, stopped by the button.
        app.set_text(S_INTERVAL, "100")
        app.click(S_TX_LOOP)
        app.click(S_SEND)
        self.assertEqual(app.text(S_SEND), "停止发送")
        self.assertEqual(self.boxes(), (False, False))
        got = self.peer.read(5 * 4, timeout=5)
        self.assertTrue(got.startswith(b"ping;ping;ping;ping;"))
        app.click(S_SEND)
        self.assertEqual(app.text(S_SEND), "开始发送")
        self.assertEqual(self.boxes(), (True, True))
        self.peer.quiet(0.3)
        self.assertEqual(self.peer.quiet(0.4), b"")   # the worker ended
        self.assertEqual(app.text(S_SEND), "开始发送")
        self.assertEqual(int(app.text(S_SENT)), 5 + len(self.peer.got))
        # A new loop job, stopped by closing the port.
        self.peer.take()
        app.click(S_SEND)
        self.assertEqual(app.text(S_SEND), "停止发送")
        self.peer.read(10)
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口已关闭")
        self.assertEqual(app.text(S_SEND), "开始发送")
        self.assertEqual(self.boxes(), (True, True))
        self.peer.quiet(0.2)
        self.assertEqual(self.peer.quiet(0.4), b"")
        app.no_box(0.3)

    def test_interval_is_read_as_at_most_seven_characters(self):
        app = self.app
        open_serial(app)
        app.set_text(S_TX, "tick")
        app.click(S_TX_LOOP)
        # The check before a loop job: only the first seven characters count,
        # so these read as 0 (the whole texts would be 5 and 150 ms).
        for text in ("00000005", "0000000150"):
            app.set_text(S_INTERVAL, text)
            app.click(S_SEND)
            expect_box(self, app, "警告", "时间间隔值不能为 \"0\" ！", app.main, icon="warning")
            self.assertEqual(app.text(S_SEND), "开始发送", text)
        self.assertEqual(self.peer.quiet(0.2), b"")
        # The job reads its interval the same way: "00001001" waits 100 ms
        # between passes (read whole, 1001 ms, eight passes would take seven
        # seconds).
        app.set_text(S_INTERVAL, "00001001")
        app.click(S_SEND)
        got = self.peer.read(4 * 8, timeout=4)
        app.click(S_SEND)
        self.assertEqual(app.text(S_SEND), "开始发送")
        self.assertTrue(got.startswith(b"tick" * 8), "eight passes within four seconds: %r" % got)
        app.click(S_TX_LOOP)

    def test_file_send_once_and_in_a_loop(self):
        app = self.app
        s = self.s
        data = bytes((i * 13 + 1) & 0xFF for i in range(1300))
        path = os.path.join(s.tdrive, "send.bin")
        with open(path, "wb") as f:
            f.write(data)
        self.addCleanup(os.unlink, path)
        open_serial(app)
        app.set_text(S_TX, "not this")
        app.click(S_TX_FILE)
        box = app.wait_box()
        self.assertEqual(box.owner, app.main)   # the open dialog belongs to the main window
        _, types = app.combo(0x470, win=box.hwnd)
        self.assertEqual(types, ["Text Files(*.txt)", "All Files"])
        app.file_dialog(r"T:\send.bin")
        app.sync()
        self.assertEqual(app.text(S_TX), r"T:\send.bin")
        self.assertEqual([app.enabled(i) for i in (S_TX, S_TX_HEX, S_TX_CLEAR)], [False] * 3)
        self.assertEqual(app.checked(S_TX_FILE), 1)
        self.single(1300)
        self.assertTrue(self.peer.read(1300) == data)
        self.peer.take()
        # In a loop the whole file goes again from its start every interval.
        app.set_text(S_INTERVAL, "300")
        app.click(S_TX_LOOP)
        app.click(S_SEND)
        got = self.peer.read(3 * 1300, timeout=10)
        app.click(S_SEND)
        self.assertTrue(got[:3 * 1300] == data * 3)
        app.click(S_TX_LOOP)
        # Unchecking closes the file and gives the area back, empty.
        app.click(S_TX_FILE)
        self.assertEqual([app.enabled(i) for i in (S_TX, S_TX_HEX, S_TX_CLEAR)], [True] * 3)
        self.assertEqual(app.text(S_TX), "")

    def test_send_file_with_a_long_path_closed_during_a_send(self):
        app = self.app
        s = self.s
        folder = os.path.join(s.tmp, "a folder with a rather long name for files to send")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "two megabytes of data to send.bin")
        data = bytes((i * 29 + 3) & 0xFF for i in range(2 * 1024 * 1024))
        with open(path, "wb") as f:
            f.write(data)
        self.addCleanup(os.unlink, path)
        win = s.winpath(path)
        self.assertGreater(len(win), 63)
        open_serial(app)
        app.click(S_TX_FILE)
        app.wait_box()
        app.file_dialog(win)
        app.sync()
        self.assertEqual(app.text(S_TX), win)
        app.click(S_SEND)   # a single send of a file that takes seconds
        got = self.peer.read(20000)
        self.assertTrue(got == data[:len(got)])
        # The file is closed under the running job: it reads nothing more and
        # sends nothing, and runs until it is stopped.
        app.click(S_TX_FILE)
        self.assertEqual(app.text(S_TX), "")
        self.peer.quiet(0.3)
        self.assertEqual(self.peer.quiet(0.5), b"")
        self.assertEqual(app.text(S_SEND), "停止发送")
        self.assertTrue(self.peer.got == data[:len(self.peer.got)], "what was sent is the file's beginning")
        app.click(S_SEND)
        self.assertEqual(app.text(S_SEND), "开始发送")
        app.no_box(0.3)

    def test_send_file_that_cannot_be_opened(self):
        app = self.app
        app.click(S_TX_FILE)
        app.wait_box()
        app.file_dialog(r"T:\no such file.bin")
        # Shown without an owner window.
        expect_box(self, app, " 信息提示 ", "文件打开失败！", 0, icon="error")
        app.wait_until(lambda: app.checked(S_TX_FILE) == 0, what="send-file box unchecked")
        self.assertTrue(app.enabled(S_TX))


if __name__ == "__main__":
    rig.main()
