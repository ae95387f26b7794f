#!/usr/bin/env python3
"""linkbench's command list, end to end on a pty COM port and on TCP: an
entry sent by a double click (and by Enter) arrives byte for byte in one
write; a sequence with a pause and a wait step answered by the peer arrives
in order, its pause at least the pause set as the peer measures it; a wait
step counts only what arrives after it starts, and one nobody answers stops
the run with its text; 停止 ends a run; the pane's send button and a run
exclude each other with a box each way; a link that is not ready or is lost
gives the pane's own warning; the sent counter and the sent frames take
every message."""
import time

import rig
import lb_ids as lb
from sendtools_rig import (WARNING, Serial, Tcp, ToolsCase, add_entry, dblclick_row, open_command_list, rows,
                           select_row)
from peers import LinkbenchCase, TakingPeer, expect_box, wait_count
from test_frames import set_frames

EVERY_BYTE = bytes(range(256))
EVERY_BYTE_HEX = " ".join("%02X" % b for b in range(256))


class CommandList:
    """The cases, for a pane connected to its peer (Serial or Tcp)."""

    def list_window(self):
        cl = open_command_list(self.app)
        self.target(cl)
        return cl

    def state(self, cl):
        return self.app.text(lb.IDC_CL_STATE, win=cl)

    def wait_state(self, cl, expected, timeout=5):
        return self.app.wait_text(lb.IDC_CL_STATE, expected, timeout=timeout, win=cl)

    def test_an_entry_sent_by_double_click_and_by_enter_arrives_byte_for_byte(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "all bytes", data=EVERY_BYTE_HEX, hex=True)
        add_entry(app, cl, "text", data="AT+GMR\r\n中", newline=True)
        shown = rows(app, cl)
        self.assertEqual([r[0] for r in shown], ["all bytes", "text"])
        self.assertTrue(EVERY_BYTE_HEX.startswith(shown[0][1]), shown[0][1])
        self.assertEqual(shown[1][1:], ["AT+GMR\\r\\n中", "无", "暂停 0 ms"])
        dblclick_row(app, cl, lb.IDC_CL_LIST, 0)
        self.assertEqual(peer.got(256), EVERY_BYTE)
        self.wait_state(cl, "已完成")
        wait_count(app, self.counter, 256)
        # Enter on the list sends the selected entry: CR LF first, the text
        # in the system's code page (GBK).
        peer.clear()
        select_row(app, cl, 1)
        app.focus(lb.IDC_CL_LIST, win=cl)
        app.key(lb.IDC_CL_LIST, "Return", win=cl)
        want = b"\r\nAT+GMR\r\n" + "中".encode("gbk")
        self.assertEqual(peer.got(len(want)), want)
        wait_count(app, self.counter, 256 + len(want))

    def test_a_three_entry_sequence_with_a_pause_and_an_answered_wait_step(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "first", data="AAA", pause=300)
        add_entry(app, cl, "second", data="BBB")
        add_entry(app, cl, "answer", data="OK", wait=True, timeout=3000)
        # The peer answers the second entry 100 ms later, in two writes.
        peer.answer(b"BBB", b"xOK!", split=2, delay_ms=100)
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.wait_state(cl, "正在等待：answer")
        self.wait_state(cl, "已完成")
        self.assertEqual(peer.got(6), b"AAABBB")
        first, second = peer.first_time(b"AAA"), peer.first_time(b"BBB")
        self.assertGreaterEqual(second - first, 0.300, "the pause as the peer saw it")
        wait_count(app, self.counter, 6)
        self.assertEqual((app.enabled(lb.IDC_CL_SEND_ALL, win=cl), app.enabled(lb.IDC_CL_STOP, win=cl)),
                         (True, False))

    def test_a_wait_step_counts_only_what_arrives_after_it_starts(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "ask", data="Q", pause=400)
        add_entry(app, cl, "answer", data="OK", wait=True, timeout=600)
        add_entry(app, cl, "never", data="Z")
        peer.answer(b"Q", b"OK")  # during the pause: before the wait starts
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.wait_state(cl, "等待应答超时：answer", timeout=5)
        time.sleep(0.3)
        self.assertEqual(peer.got(2, 0.2), b"Q")

    def test_a_wait_step_nobody_answers_stops_the_run_with_its_text(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "hello", data="H")
        add_entry(app, cl, "wait for ack", data="06", hex=True, wait=True, timeout=300)
        add_entry(app, cl, "never", data="N")
        self.assertEqual(rows(app, cl)[1], ["wait for ack", "06", "", "超时 300 ms"])
        app.set_text(lb.IDC_CL_REPEAT, "3", win=cl)
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.assertEqual(self.wait_state(cl, "等待应答超时：wait for ack"), "等待应答超时：wait for ack")
        time.sleep(0.3)
        self.assertEqual(peer.got(2, 0.2), b"H")
        self.assertTrue(app.enabled(lb.IDC_CL_SEND_ALL, win=cl))

    def test_stop_ends_a_run_and_nothing_more_goes_out(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "tick", data="T", pause=2000)
        add_entry(app, cl, "never", data="N")
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.assertEqual(peer.got(1), b"T")
        self.wait_state(cl, "正在发送：tick")
        self.assertFalse(app.enabled(lb.IDC_CL_SEND_ALL, win=cl))
        started = time.time()
        app.click(lb.IDC_CL_STOP, win=cl)
        self.wait_state(cl, "已停止")
        print("stop to its state line: %.0f ms" % ((time.time() - started) * 1000))
        self.assertEqual(peer.got(2, 2.5), b"T")
        # Repeat 0: until stopped.
        app.set_text(lb.IDC_CL_REPEAT, "0", win=cl)
        select_row(app, cl, 1)
        app.click(lb.IDC_CL_REMOVE, win=cl)
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        time.sleep(0.2)
        app.click(lb.IDC_CL_STOP, win=cl)
        self.wait_state(cl, "已停止")

    def test_the_send_button_and_a_run_exclude_each_other(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "slow", data="S", pause=3000)
        add_entry(app, cl, "never", data="N")
        app.set_text(self.tx_area, "X")
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.assertEqual(peer.got(1), b"S")
        app.click(self.send_button)
        expect_box(self, app, WARNING, "命令列表正在该端口上发送，请先在命令列表中停止。", app.main, icon="warning")
        self.assertEqual(app.text(self.send_button), "发送")
        app.click(lb.IDC_CL_STOP, win=cl)
        self.wait_state(cl, "已停止")
        self.assertEqual(peer.got(2, 0.3), b"S")
        # The other way: a loop send of the pane holds the list back.
        app.set_text(self.interval, "50")
        app.click(self.tx_loop)
        app.click(self.send_button)
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        expect_box(self, app, WARNING, "该端口正在从发送区发送数据，请先停止发送，再运行命令列表。", cl, icon="warning")
        app.click(self.send_button)
        self.assertNotIn(b"SS", peer.got(1, 0.2))
        self.assertEqual(self.state(cl), "已停止")

    def test_a_link_that_is_not_ready_or_is_lost(self):
        app, peer = self.app, self.peer
        cl = self.list_window()
        add_entry(app, cl, "one", data="1", pause=3000)
        add_entry(app, cl, "two", data="2")
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.assertEqual(peer.got(1), b"1")
        self.disconnect()
        expect_box(self, app, WARNING, self.lost, app.main, icon="warning")
        self.wait_state(cl, "已停止")
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        expect_box(self, app, WARNING, self.not_ready, app.main)
        self.assertEqual(self.state(cl), "已停止")
        self.assertTrue(app.enabled(lb.IDC_CL_SEND_ALL, win=cl))

    def test_the_counter_and_the_sent_frames_take_every_message(self):
        app, peer = self.app, self.peer
        options = {"sent": True}
        set_frames(app, **({"serial": options} if self.pane == 0 else {"net": options}))
        cl = self.list_window()
        add_entry(app, cl, "a", data="ping", newline=True, checksum=4)
        add_entry(app, cl, "b", data="41 42", hex=True, checksum=1)
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        want = b"\r\nping\xAE" + b"AB\xB1\xD1"  # sum of "ping"; Modbus CRC16 of "AB", low byte first
        self.assertEqual(peer.got(len(want)), want)
        wait_count(app, self.counter, len(want))
        app.click(self.rx_hex)
        app.wait_text(self.rx_area, "TX> 0D 0A 70 69 6E 67 AE \r\nTX> 41 42 B1 D1 ")


class ClientLost(LinkbenchCase):
    def test_a_client_whose_server_goes_away_stops_the_run_with_the_in_send_warning(self):
        app, s = self.app, self.s
        server = TakingPeer(s.peer_popen, "tcp-server", s.PEER, 47040)
        self.addCleanup(server.stop)
        self.assertEqual(server.line(), "listening")
        app.select(lb.IDC_PROTOCOL, 2)
        app.ip_set(lb.IDC_TARGET_IP, s.PEER)
        app.set_text(lb.IDC_TARGET_PORT, "47040")
        app.click(lb.IDC_SESSION)
        self.assertEqual(server.line(), "ready")
        cl = open_command_list(app)
        app.select(lb.IDC_CL_TARGET, 1, win=cl)
        add_entry(app, cl, "one", data="1", pause=3000)
        add_entry(app, cl, "two", data="2")
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.assertEqual(server.got(1), b"1")
        server.say("close")
        expect_box(self, app, WARNING, "无网络连接，无法发送数据", app.main, icon="warning")
        app.wait_text(lb.IDC_CL_STATE, "已停止", win=cl)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：服务器已断开连接")


class CommandListSerial(Serial, CommandList, ToolsCase):
    pass


class CommandListTcp(Tcp, CommandList, ToolsCase):
    pass


if __name__ == "__main__":
    rig.main()
