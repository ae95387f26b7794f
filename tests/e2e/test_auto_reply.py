#!/usr/bin/env python3
"""linkbench's auto-replies, end to end on a pty COM port and on TCP: nothing
answers until "启用自动应答" is checked; a pattern split across two writes
within one frame is answered once; "仅一次" answers once only, "每次" every
frame, in list order; the delay holds a reply back; a rule answers on its
own pane only; replies count as sent and show as sent frames; the storm
guard unchecks the box with a box of its own after 100 replies within a
second. The rule dialog refuses each bad field; a saved rule set loads back
equal, with auto-replies off."""
import time

import rig
import lb_ids as lb
from peers import SerialPaneCase, expect_box, fresh_path, wait_count
from sendtools_rig import (WARNING, Serial, SerialDuplex, Tcp, ToolsCase, add_rule, fill_rule, open_auto_reply,
                           refuse_each)
from test_frames import set_frames


class AutoReply:
    """The cases, for a pane connected to its peer (Serial or Tcp)."""

    def rules(self, *rules):
        """The auto-reply window with the rules added (pattern, reply,
        fields) on this pane."""
        ar = open_auto_reply(self.app)
        for pattern, reply, fields in rules:
            add_rule(self.app, ar, pattern, reply, network=self.pane == 1, **fields)
        return ar

    def turn_on(self, ar):
        self.app.click(lb.IDC_AR_ENABLE, win=ar)
        self.assertEqual(self.app.checked(lb.IDC_AR_ENABLE, win=ar), 1)

    def test_off_at_start_then_a_pattern_split_across_two_writes_answers_once(self):
        app, peer = self.app, self.peer
        ar = self.rules(("PING", "PONG", {}))
        self.assertEqual(app.checked(lb.IDC_AR_ENABLE, win=ar), 0)
        self.assertEqual(app.lv_rows(lb.IDC_AR_LIST, win=ar),
                         [["是", ("串口", "网络")[self.pane], "PING", "PONG", "0 ms", "每次"]])
        peer.send(b"PING")
        self.assertEqual(peer.got(1, 0.4), b"")
        self.turn_on(ar)
        peer.send2(b"xxPI", b"NGyy", 5)  # one frame: 5 ms apart, the gap is 20 ms
        self.assertEqual(peer.got(4), b"PONG")
        self.assertEqual(peer.got(5, 0.4), b"PONG", "answered once")
        wait_count(app, self.counter, 4)

    def test_once_answers_once_only_and_every_answers_each_frame_in_list_order(self):
        app, peer = self.app, self.peer
        ar = self.rules(("A", "1", {"once": True}), ("A", "2", {}))
        self.assertEqual([r[5] for r in app.lv_rows(lb.IDC_AR_LIST, win=ar)], ["仅一次", "每次"])
        self.turn_on(ar)
        for _ in range(3):
            peer.send(b"A")
            time.sleep(0.15)
        self.assertEqual(peer.got(4), b"1222")
        self.assertEqual(peer.got(5, 0.3), b"1222")
        # Turned on anew, a once rule may answer again.
        app.click(lb.IDC_AR_ENABLE, win=ar)
        self.turn_on(ar)
        peer.send(b"A")
        self.assertEqual(peer.got(6), b"122212")

    def test_the_delay_holds_a_reply_back_and_a_rule_answers_on_its_own_pane(self):
        app, peer = self.app, self.peer
        ar = self.rules(("D", "late", {"delay": 300}))
        add_rule(app, ar, "E", "other pane", network=self.pane == 0)
        self.turn_on(ar)
        sent = time.time()
        peer.send(b"D")
        self.assertEqual(peer.got(4), b"late")
        self.assertGreaterEqual(peer.first_time(b"late") - sent, 0.300)
        peer.send(b"E")
        self.assertEqual(peer.got(5, 0.4), b"late")

    def test_a_reply_counts_as_sent_and_shows_as_a_sent_frame(self):
        app, peer = self.app, self.peer
        options = {"sent": True}
        set_frames(app, **({"serial": options} if self.pane == 0 else {"net": options}))
        ar = self.rules(("READ", "01 03", {"reply_hex": True, "checksum": 1}))
        self.assertEqual(app.lv_rows(lb.IDC_AR_LIST, win=ar)[0][3], "01 03 + Modbus CRC16")
        self.turn_on(ar)
        app.click(self.rx_hex)
        peer.send(b"READ")
        self.assertEqual(peer.got(4), bytes.fromhex("01 03 40 21"))  # Modbus CRC16 of 01 03, low byte first
        wait_count(app, self.counter, 4)
        app.wait_text(self.rx_area, lambda t: "TX> 01 03 40 21 " in t)

    def test_the_storm_guard_trips_after_a_hundred_replies_within_a_second(self):
        app, peer = self.app, self.peer
        options = {"gap": "0"}  # every read a frame of its own
        set_frames(app, **({"serial": options} if self.pane == 0 else {"net": options}))
        ar = self.rules(*[("X", "r", {}) for _ in range(5)])
        self.turn_on(ar)
        for _ in range(60):
            peer.send(b"X")
            time.sleep(0.01)
        box = expect_box(self, app, WARNING, "一秒内的自动应答超过100次，已关闭自动应答。", ar, icon="warning")
        self.assertIsNotNone(box)
        self.assertEqual(app.checked(lb.IDC_AR_ENABLE, win=ar), 0)
        self.assertEqual(peer.got(101, 1.0), b"r" * 100)
        wait_count(app, self.counter, 100)
        peer.send(b"X")
        self.assertEqual(len(peer.got(101, 0.3)), 100, "no reply once the box is unchecked")


class AutoReplySerial(Serial, AutoReply, ToolsCase):
    pass


class AutoReplyTcp(Tcp, AutoReply, ToolsCase):
    pass


RULE_FIELDS = [
    ("empty pattern", dict(pattern="", reply="x"), "匹配不能为空", lb.IDC_RR_PATTERN),
    ("hex pattern of no bytes", dict(pattern=" ", reply="x", pattern_hex=True), "匹配不能为空", lb.IDC_RR_PATTERN),
    ("bad pattern hex", dict(pattern="1G", reply="x", pattern_hex=True),
     "匹配不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔", lb.IDC_RR_PATTERN),
    ("bad reply hex", dict(pattern="P", reply="12 345", reply_hex=True),
     "应答不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔", lb.IDC_RR_REPLY),
    ("delay over 60000", dict(pattern="P", reply="x", delay=60001), "延时应为0到60000之间的整数", lb.IDC_RR_DELAY),
    ("delay not a number", dict(pattern="P", reply="x", delay="5s"), "延时应为0到60000之间的整数", lb.IDC_RR_DELAY),
]

SAVED = ("linkbench-rules 1\n"
         "rule\ton\tserial\tevery\ttext\tPING\\r\thex\tAB 00 0F\tchecksum=xor8\tdelay=5\n"
         "rule\toff\tnetwork\tonce\thex\t7E\ttext\tOK\\t1\tchecksum=none\tdelay=60000\n")


class Rules(SerialPaneCase):
    def test_each_bad_field_of_a_rule_is_named_and_nothing_is_added(self):
        app = self.app
        ar = open_auto_reply(app)
        refuse_each(self, app, ar, lb.IDC_AR_ADD, "应答规则", fill_rule, RULE_FIELDS,
                    lambda: app.lv_rows(lb.IDC_AR_LIST, win=ar))

    def test_a_saved_rule_set_loads_back_equal_with_auto_replies_off(self):
        app = self.app
        peer = SerialDuplex(self.s)
        self.addCleanup(peer.stop)
        ar = open_auto_reply(app)
        add_rule(app, ar, "PING\r", "AB 00 0F", reply_hex=True, checksum=5, delay=5)
        add_rule(app, ar, "7E", "OK\t1", network=True, pattern_hex=True, once=True, delay=60000, on=False)
        before = app.lv_rows(lb.IDC_AR_LIST, win=ar)
        path = fresh_path(self, "rules.lbrule")
        app.click(lb.IDC_AR_SAVE, win=ar)
        app.file_dialog(r"T:\rules.lbrule")
        app.sync(win=ar)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), SAVED.encode("utf-8"))
        app.click(lb.IDC_AR_ENABLE, win=ar)
        app.click(lb.IDC_AR_LOAD, win=ar)
        app.file_dialog(r"T:\rules.lbrule")
        app.sync(win=ar)
        self.assertEqual(app.lv_rows(lb.IDC_AR_LIST, win=ar), before)
        self.assertEqual(app.checked(lb.IDC_AR_ENABLE, win=ar), 0, "off after loading a file")
        peer.send(b"PING\r")
        self.assertEqual(peer.got(1, 0.4), b"")
        app.click(lb.IDC_AR_ENABLE, win=ar)
        peer.send(b"PING\r")
        self.assertEqual(peer.got(4), bytes.fromhex("AB 00 0F A4"))
        # A command list is not a rule set: its first line is named, the rules stay.
        other = fresh_path(self, "list.lbcmd")
        with open(other, "wb") as f:
            f.write(b"linkbench-commands 1\n")
        app.click(lb.IDC_AR_LOAD, win=ar)
        app.file_dialog(r"T:\list.lbcmd")
        expect_box(self, app, " 信息提示 ", "无法载入文件：第1行不是文件头“linkbench-rules 1”。\n当前列表未改变。", ar,
                   icon="error")
        self.assertEqual(app.lv_rows(lb.IDC_AR_LIST, win=ar), before)


if __name__ == "__main__":
    rig.main()
