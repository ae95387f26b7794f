#!/usr/bin/env python3
"""The command list's input, end to end: each bad field of a command and the
repeat count gets its box naming the field, the field selected, the dialog
left open and nothing added or sent; a saved list is written in its exact
form and loads back equal; a file that does not load names its line and
keeps the list."""
import os

import rig
import lb_ids as lb
from peers import SerialPaneCase, expect_box, fresh_path
from sendtools_rig import NOTICE, SerialDuplex, add_entry, fill_entry, open_command_list, refuse_each, rows

ENTRY_FIELDS = [
    # (what, fields of fill_entry, the box, the field named)
    ("empty name", dict(name="", data="A"), "名称不能为空", lb.IDC_CE_NAME),
    ("three digits", dict(name="x", data="01 033", hex=True),
     "内容不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔", lb.IDC_CE_DATA),
    ("not a hex digit", dict(name="x", data="0G", hex=True),
     "内容不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔", lb.IDC_CE_DATA),
    ("pause over 60000", dict(name="x", data="A", pause=60001), "发送后暂停应为0到60000之间的整数", lb.IDC_CE_PAUSE),
    ("pause empty", dict(name="x", data="A", pause=""), "发送后暂停应为0到60000之间的整数", lb.IDC_CE_PAUSE),
    ("timeout 0", dict(name="x", data="OK", wait=True, timeout=0), "等待超时应为1到60000之间的整数", lb.IDC_CE_TIMEOUT),
    ("timeout over 60000", dict(name="x", data="OK", wait=True, timeout=60001),
     "等待超时应为1到60000之间的整数", lb.IDC_CE_TIMEOUT),
    ("wait without pattern", dict(name="x", data="", wait=True), "内容不能为空：等待步骤至少要等一个字节", lb.IDC_CE_DATA),
    ("wait with hex of no bytes", dict(name="x", data="   ", hex=True, wait=True),
     "内容不能为空：等待步骤至少要等一个字节", lb.IDC_CE_DATA),
]

SAVED = ("linkbench-commands 1\n"
         "send\tModbus read\thex\t01 03 00 00 00 01\tnewline=0\tchecksum=modbus\tpause=250\n"
         "send\tAT\\t命令\ttext\tAT+GMR\\r\\n\\\\\tnewline=1\tchecksum=crc32\tpause=0\n"
         "wait\tok\ttext\tOK\ttimeout=1500\n"
         "send\tall\thex\t00 7F 80 FF\tnewline=0\tchecksum=xor8\tpause=60000\n")


class Input(SerialPaneCase):
    def setUp(self):
        super().setUp()
        self.duplex = SerialDuplex(self.s)
        self.addCleanup(self.duplex.stop)

    def test_each_bad_field_of_a_command_is_named_and_nothing_is_added(self):
        app = self.app
        cl = open_command_list(app)
        refuse_each(self, app, cl, lb.IDC_CL_ADD, "命令", fill_entry, ENTRY_FIELDS, lambda: rows(app, cl))
        self.assertEqual(self.duplex.got(1, 0.2), b"")

    def test_a_bad_repeat_count_is_named_and_nothing_is_sent(self):
        app = self.app
        cl = open_command_list(app)
        add_entry(app, cl, "one", data="1")
        for count in ("10000", "", "-1", "x"):
            with self.subTest(count):
                app.set_text(lb.IDC_CL_REPEAT, count, win=cl)
                app.click(lb.IDC_CL_SEND_ALL, win=cl)
                box = app.wait_box(caption=NOTICE)
                self.assertEqual((box.text, box.owner), ("重复次数应为0到9999之间的整数", cl))
                box.answer("OK")
                app.sync(win=cl)
                self.assertEqual(app.get_sel(lb.IDC_CL_REPEAT, win=cl), (0, len(count)))
        self.assertEqual(self.duplex.got(1, 0.3), b"")
        self.assertEqual(app.text(lb.IDC_S_SENT), "0")

    def test_a_saved_list_is_written_exactly_and_loads_back_equal(self):
        app = self.app
        cl = open_command_list(app)
        add_entry(app, cl, "Modbus read", data="01 03 00 00 00 01", hex=True, checksum=1, pause=250)
        add_entry(app, cl, "AT\t命令", data="AT+GMR\r\n\\", newline=True, checksum=3)
        add_entry(app, cl, "ok", data="OK", wait=True, timeout=1500)
        add_entry(app, cl, "all", data="0 7f 80 FF", hex=True, checksum=5, pause=60000)
        before = rows(app, cl)
        path = fresh_path(self, "list.lbcmd")
        app.click(lb.IDC_CL_SAVE, win=cl)
        app.file_dialog(r"T:\list.lbcmd")
        app.sync(win=cl)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), SAVED.encode("utf-8"))
        # A second program loads it back equal.
        other = self.s.start("linkbench")
        self.addCleanup(other.close)
        ocl = open_command_list(other)
        other.click(lb.IDC_CL_LOAD, win=ocl)
        other.file_dialog(r"T:\list.lbcmd")
        other.sync(win=ocl)
        self.assertEqual(rows(other, ocl), before)
        # A file with a bad line: the line is named, the list is kept.
        bad = fresh_path(self, "bad.lbcmd")
        with open(bad, "wb") as f:
            f.write(b"\xEF\xBB\xBFlinkbench-commands 1\r\n# comment\r\n"
                    b"send\tx\ttext\tA\tnewline=0\tchecksum=none\tspeed=0\r\n")
        other.click(lb.IDC_CL_LOAD, win=ocl)
        other.file_dialog(r"T:\bad.lbcmd")
        expect_box(self, other, " 信息提示 ", "无法载入文件：第3行有未知的键。\n当前列表未改变。", ocl, icon="error")
        self.assertEqual(rows(other, ocl), before)
        self.assertTrue(os.path.exists(bad))
        # A rule set is not a command list: its first line is named, the list is kept.
        rules = fresh_path(self, "rules.lbrule")
        with open(rules, "wb") as f:
            f.write(b"linkbench-rules 1\n")
        other.click(lb.IDC_CL_LOAD, win=ocl)
        other.file_dialog(r"T:\rules.lbrule")
        expect_box(self, other, " 信息提示 ", "无法载入文件：第1行不是文件头“linkbench-commands 1”。\n当前列表未改变。", ocl,
                   icon="error")
        self.assertEqual(rows(other, ocl), before)


if __name__ == "__main__":
    rig.main()
