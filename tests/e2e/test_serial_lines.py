#!/usr/bin/env python3
"""linkbench's serial lines, end to end on the session's pty pairs: an open
COM7 whose pair is removed (the lost state within 1 s, the status, the
button, the whole save file, the counters, no box, a refused send), the
pair made again at the same paths with 自动重连 (the port opened again
within 1.5 s, the data after it appended to the same save file), the lines
of the display at the loss and the reconnect, the exit during the search,
repeated cycles without a leak of threads, handles or descriptors, and the
serial-settings dialog on a pty: its controls, the flow controls as the pty
takes them, and a pty's refusals said in words while the port keeps
working. Every test that removes a pair makes it again before it ends."""
import os
import re
import termios
import time

import rig
import lb_ids as lb
from peers import SerialPaneCase, SerialPeer, expect_box, fresh_path, wait_count
from test_frames import set_frames
from test_serial import Pty, linux_pid, threads

STATUS, OPEN = lb.IDC_SERIAL_STATUS, lb.IDC_OPEN_PORT
S_RX, S_RX_SAVE, S_RECV, S_SENT = lb.IDC_S_RX_AREA, lb.IDC_S_RX_SAVE, lb.IDC_S_RECV, lb.IDC_S_SENT
SETTINGS = (lb.IDC_BAUD, lb.IDC_PARITY, lb.IDC_DATABITS, lb.IDC_STOPBITS, lb.IDC_PORT_LIST, lb.IDC_SCAN)
OPENED, LOST = "串口状态：串口COM7已打开", "串口状态：串口COM7已断开"
LINES_WORDS = "此串口不支持RTS/DTR控制"
STATUS_WORDS = "此串口不支持读取CTS/DSR/RI/DCD"
STAMP = r"\[\d\d:\d\d:\d\d\.\d\d\d\] "


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


class LinesCase(SerialPaneCase):
    """A linkbench with COM7 open; the pair of COM7 is made again at the end
    if a test removed it."""

    def setUp(self):
        super().setUp()
        self.dialog = None
        self.addCleanup(self.restore_pair)

    def restore_pair(self):
        if "COM7" not in self.s.state.get("com_socat", {}):
            self.s.make_com_port("COM7")

    def lines_dialog(self):
        """The serial-settings dialog, shown through its menu entry."""
        self.app.menu(lb.IDM_SERIAL_LINES)
        self.dialog = self.app.wait_dialog("串口设置")
        self.app.wait_until(lambda: self.app.visible(None, win=self.dialog), what="the dialog shown")
        return self.dialog

    def reconnect(self, on=True):
        app = self.app
        dlg = self.dialog or self.lines_dialog()
        if bool(app.checked(lb.IDC_SL_RECONNECT, win=dlg)) != on:
            app.click(lb.IDC_SL_RECONNECT, win=dlg)
        app.sync()
        self.assertEqual(bool(app.checked(lb.IDC_SL_RECONNECT, win=dlg)), on)

    def no_message_box(self, seconds=0.3):
        """No box but the serial-settings dialog."""
        deadline = time.time() + seconds
        while time.time() <= deadline:
            boxes = [b for b in self.app.boxes() if b.hwnd != self.dialog]
            self.assertEqual(boxes, [])
            time.sleep(0.03)

    def receive(self, data):
        before = int(self.app.text(S_RECV))
        self.peer.write(data)
        wait_count(self.app, S_RECV, before + len(data))

    def unplug(self):
        """Removes the pair of COM7; returns when the program shows the loss,
        and how long that took."""
        self.peer.close()
        start = time.time()
        self.s.remove_com_port("COM7")
        self.app.wait_text(STATUS, LOST, timeout=3)
        return time.time() - start

    def replug(self):
        """Makes the pair again; returns the new peer end."""
        self.s.make_com_port("COM7")
        self.peer = SerialPeer(self.s)
        self.addCleanup(self.peer.close)
        return time.time()

    def choose_save_file(self, name):
        app = self.app
        target = fresh_path(self, name)
        app.click(S_RX_SAVE)
        app.wait_box()
        app.file_dialog("T:\\" + name)
        app.sync()
        self.assertEqual(app.text(S_RX), "T:\\" + name)
        return target


class PortLoss(LinesCase):
    def test_removed_pair_gives_the_lost_state_with_the_save_file_whole_and_no_box(self):
        app = self.app
        target = self.choose_save_file("lost.bin")
        data = bytes(range(256)) * 12 + b"end"
        self.receive(data)
        took = self.unplug()
        self.assertLess(took, 1.0, "the lost state took %.2f s" % took)
        self.assertEqual(app.text(OPEN), "打开")
        self.assertEqual([app.enabled(i) for i in SETTINGS], [True] * 6)
        self.assertEqual(app.text(S_RECV), str(len(data)))   # the counters are kept
        self.no_message_box()
        # Without 自动重连 the save box is unchecked as a user would uncheck
        # it: the file is closed with every byte, the display is usable again.
        self.assertFalse(app.checked(S_RX_SAVE))
        self.assertEqual(app.text(S_RX), "")
        self.assertTrue(app.enabled(S_RX))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data)
        # A send is refused as for a port that is not open.
        app.set_text(lb.IDC_S_TX_AREA, "x")
        app.click(lb.IDC_S_SEND)
        expect_box(self, app, "警告", "串口未打开，无法发送数据", app.main, icon="warning")
        self.assertEqual(app.text(S_SENT), "0")
        # Nothing looks for it: the pair back, the port stays closed.
        self.replug()
        time.sleep(1.5)
        self.assertEqual(app.text(STATUS), LOST)
        # Opened by hand it works again.
        app.click(OPEN)
        app.wait_text(STATUS, OPENED)
        self.receive(b"by hand")
        self.assertEqual(app.text(S_RX), "by hand")

    def test_with_reconnect_the_port_comes_back_and_the_save_file_is_appended_to(self):
        app = self.app
        self.reconnect()
        target = self.choose_save_file("kept.bin")
        before = b"before the loss \x00\xff" * 50
        self.receive(before)
        self.unplug()
        # The box stays checked and the display still names the file, which
        # is closed with every byte received.
        self.assertTrue(app.checked(S_RX_SAVE))
        self.assertEqual(app.text(S_RX), r"T:\kept.bin")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), before)
        self.no_message_box()
        back = self.replug()
        app.wait_text(STATUS, OPENED, timeout=3)
        took = time.time() - back
        self.assertLess(took, 1.5, "the reconnect took %.2f s" % took)
        self.assertEqual(app.text(OPEN), "关闭")
        self.assertEqual([app.enabled(i) for i in SETTINGS], [False] * 6)
        after = b"after the reconnect" * 40
        self.receive(after)
        app.click(S_RX_SAVE)   # closes the file
        with open(target, "rb") as f:
            self.assertEqual(f.read(), before + after)
        # And the program's sends reach the new pair.
        app.set_text(lb.IDC_S_TX_AREA, "out")
        app.click(lb.IDC_S_SEND)
        self.assertEqual(self.peer.read(3), b"out")
        self.no_message_box()

    def test_the_display_shows_a_line_at_the_loss_and_at_the_reconnect(self):
        app = self.app
        set_frames(app, serial={"time": True})
        self.reconnect()
        self.receive(b"abc")
        self.unplug()
        app.wait_until(lambda: re.search(STAMP + "串口已断开$", app.text(S_RX)), what="the loss line")
        self.replug()
        app.wait_text(STATUS, OPENED, timeout=3)
        app.wait_until(lambda: re.search(STAMP + "串口已重连$", app.text(S_RX)), what="the reconnect line")
        self.receive(b"xyz")
        shown = app.text(S_RX).split("\r\n")
        self.assertEqual(len(shown), 4, shown)
        self.assertRegex(shown[0], "^" + STAMP + "abc$")
        self.assertRegex(shown[1], "^" + STAMP + "串口已断开$")
        self.assertRegex(shown[2], "^" + STAMP + "串口已重连$")
        self.assertRegex(shown[3], "^" + STAMP + "xyz$")
        # The lines are no data: frames off, the display keeps abc and xyz.
        set_frames(app, serial={"time": False})
        self.assertEqual(app.text(S_RX), "abcxyz")

    def test_a_repeated_send_at_the_loss_is_stopped_without_a_box(self):
        app = self.app
        app.set_text(lb.IDC_S_TX_AREA, "tick")
        app.set_text(lb.IDC_S_INTERVAL, "20")
        app.click(lb.IDC_S_TX_LOOP)
        app.click(lb.IDC_S_SEND)
        self.assertEqual(app.text(lb.IDC_S_SEND), "停止发送")
        self.assertEqual(self.peer.read(8)[:8], b"ticktick")
        self.unplug()
        app.wait_text(lb.IDC_S_SEND, "开始发送")
        self.assertTrue(app.enabled(lb.IDC_S_TX_LOOP))
        self.assertTrue(app.enabled(lb.IDC_S_TX_FILE))
        self.no_message_box(1.5)

    def test_exit_during_the_search_is_immediate(self):
        app = self.app
        self.reconnect()
        self.unplug()
        time.sleep(0.7)   # the search is looking
        app.menu(lb.IDM_EXIT)
        box = app.wait_box(caption="提示")
        self.assertEqual(box.text, "确定要退出吗？")
        start = time.time()
        app.drv("post", box.hwnd, "", rig.WM_COMMAND, rig.BUTTONS["Yes"], 0)
        app.wait_exit(timeout=3)
        took = time.time() - start
        # The program's own part of that is at most 100 ms (the search is
        # not waited for longer; a glue test measures it); the rest is Wine
        # ending the process.
        self.assertLess(took, 2.0, "the exit took %.2f s" % took)

    def test_repeated_losses_and_reconnects_leak_no_thread_handle_or_descriptor(self):
        app = self.app
        self.reconnect()
        pid = linux_pid()
        counts = []
        for cycle in range(8):
            self.unplug()
            self.replug()
            app.wait_text(STATUS, OPENED, timeout=3)
            self.receive(b"cycle %d" % cycle)
            time.sleep(0.3)   # the search's worker ends just after the reopening
            counts.append((threads(pid), app.handles(), fd_count(pid)))
        # The first cycles settle what a first loss makes once (the search's
        # worker, the caches of the system); from then on nothing grows.
        settled = counts[2]
        for c in counts[3:]:
            self.assertTrue(all(now <= then for now, then in zip(c, settled)),
                            "threads, handles, descriptors per cycle: %r" % counts)


class LinesDialog(LinesCase):
    def test_controls_defaults_and_hiding(self):
        app = self.app
        dlg = self.lines_dialog()
        box = [b for b in app.boxes() if b.hwnd == dlg][0]
        self.assertEqual(box.owner, app.main)
        self.assertEqual(app.combo(lb.IDC_SL_FLOW, win=dlg), (0, ["无", "RTS/CTS", "XON/XOFF"]))
        for ctl in (lb.IDC_SL_DTR_OPEN, lb.IDC_SL_RTS_OPEN):
            self.assertEqual(app.combo(ctl, win=dlg), (0, ["不变", "高", "低"]))
        for ctl, text in ((lb.IDC_SL_DTR, "DTR"), (lb.IDC_SL_RTS, "RTS"), (lb.IDC_SL_CTS, "CTS"),
                          (lb.IDC_SL_DSR, "DSR"), (lb.IDC_SL_RI, "RI"), (lb.IDC_SL_DCD, "DCD"),
                          (lb.IDC_SL_RECONNECT, "自动重连"), (rig.BUTTONS["Cancel"], "关闭")):
            self.assertEqual(app.text(ctl, win=dlg), text)
        # The port is open: the toggles work, the lamps only show.
        self.assertTrue(app.enabled(lb.IDC_SL_DTR, win=dlg))
        self.assertTrue(app.enabled(lb.IDC_SL_RTS, win=dlg))
        for ctl in (lb.IDC_SL_CTS, lb.IDC_SL_DSR, lb.IDC_SL_RI, lb.IDC_SL_DCD):
            self.assertFalse(app.enabled(ctl, win=dlg))
        self.assertFalse(app.checked(lb.IDC_SL_RECONNECT, win=dlg))
        # Modeless: the main window works meanwhile.
        self.receive(b"while shown")
        app.click(rig.BUTTONS["Cancel"], win=dlg)
        app.wait_until(lambda: not app.visible(None, win=dlg), what="the dialog hidden")
        self.assertEqual(self.lines_dialog(), dlg)

    def test_a_pty_refuses_the_lines_in_words_and_the_port_keeps_working(self):
        app = self.app
        dlg = self.lines_dialog()
        # The pty has no modem lines: reading them is refused at once.
        app.wait_text(lb.IDC_SL_REFUSED, STATUS_WORDS, win=dlg)
        for ctl in (lb.IDC_SL_CTS, lb.IDC_SL_DSR, lb.IDC_SL_RI, lb.IDC_SL_DCD):
            self.assertFalse(app.checked(ctl, win=dlg))
        # Setting DTR is refused too; the toggle keeps the line's level.
        was = app.checked(lb.IDC_SL_DTR, win=dlg)
        app.click(lb.IDC_SL_DTR, win=dlg)
        app.wait_text(lb.IDC_SL_REFUSED, LINES_WORDS + "\r\n" + STATUS_WORDS, win=dlg)
        self.assertEqual(app.checked(lb.IDC_SL_DTR, win=dlg), was)
        self.no_message_box()
        # The port works on.
        self.assertEqual(app.text(STATUS), OPENED)
        self.receive(b"still working")
        app.set_text(lb.IDC_S_TX_AREA, "reply")
        app.click(lb.IDC_S_SEND)
        self.assertEqual(self.peer.read(5), b"reply")

    def test_flow_controls_reach_the_pty_at_opening_and_at_once(self):
        app = self.app
        dlg = self.lines_dialog()
        pty = Pty(self.s.com_program["COM7"])
        self.addCleanup(pty.close)

        def flow():
            attrs = termios.tcgetattr(pty.fd)
            return (bool(attrs[2] & termios.CRTSCTS), bool(attrs[0] & termios.IXON), bool(attrs[0] & termios.IXOFF))
        self.assertEqual(flow(), (False, False, False))
        # At once while open.
        for index, want in ((1, (True, False, False)), (2, (False, True, True)), (0, (False, False, False))):
            app.select(lb.IDC_SL_FLOW, index, win=dlg)
            app.wait_until(lambda: flow() == want, what="flow control %d on the pty" % index)
            self.assertEqual(app.enabled(lb.IDC_SL_RTS, win=dlg), index != 1)
        # At opening.
        app.select(lb.IDC_SL_FLOW, 2, win=dlg)
        app.click(OPEN)
        app.wait_text(STATUS, "串口状态：串口已关闭")
        app.click(OPEN)
        app.wait_text(STATUS, OPENED)
        self.assertEqual(flow(), (False, True, True))
        self.receive(b"with xon/xoff")
        app.select(lb.IDC_SL_FLOW, 0, win=dlg)
        app.wait_until(lambda: flow() == (False, False, False), what="no flow control on the pty")
        self.no_message_box()


if __name__ == "__main__":
    rig.main()
