"""modcfg's port pages and basic panel: what a loaded record shows, the
handlers of the mode, random-port and connection-type controls, and the
bytes a store writes for typed and out-of-range values (seen in the .cfg
file that a save writes)."""
import os

import rig
from modcfg_config_util import (BAUD, DATA, DIP, DOMAIN, LPORT, MODE, P0, P1, PARITY, PLEN, PTIME, RANDOM, RETRY,
                                SINGLE, STOP, USEDOM, ConfigCase, Record, check_box, choose_file, diff,
                                expected_store, load, read, tfile, wait_other_box)


class Pages(ConfigCase):

    def put(self, rec, name):
        win, path = tfile(self.s, name)
        rec.write(path)
        return win

    def test_page_at_opening(self):
        app = self.app()
        p = SINGLE
        self.assertEqual(app.combo(p + "1086"), (0, ["TCP SERVER", "TCP CLIENT", "UDP SERVER", "UDP CLIENT"]))
        self.assertEqual(app.combo(p + "1120"), (0, ["IP", "Domain"]))
        self.assertEqual(app.combo(p + "1071"), (-1, ["Odd", "Even", "Mark", "Space", "None"]))
        for ctl in ("1068", "1069", "1070"):
            self.assertEqual(app.combo(p + ctl)[0], -1, ctl)
        for ctl in ("1082", "1120", "1084", "1085"):
            self.assertFalse(app.enabled(p + ctl), ctl)
        for ctl in ("1123", "1084", "1102", "1124", "1085", "1103"):
            self.assertTrue(app.visible(p + ctl), ctl)
        for ctl in ("1121", "1122", "1113", "1114", "1077", "1078"):
            self.assertFalse(app.visible(p + ctl), ctl)
        texts = {"1147": "Mode:", "1148": "Local Port:", "1131": "Conn Type:", "1123": "Dest IP:", "1124": "Dest Port:",
                 "1149": "Baud:", "1150": "Data Bit:", "1151": "Stop Bit:", "1152": "Parity:", "1132": "Conn Lost:",
                 "1133": "Pack Len:", "1134": "Pack TimeOut:", "1135": "Reconnect:", "1082": "Random:",
                 "1072": "Close Conn", "1076": "Clear Buff", "1122": "DNS:", "1127": "Set Port",
                 "1136": "最大重试次数：", "1137": "(<=512)"}
        for page in (SINGLE, "1098/#0/", "1098/#1/"):
            for ctl, text in texts.items():
                self.assertEqual(app.text(page + ctl), text, page + ctl)
        # A loaded TCP SERVER block disables what that mode does not use (a
        # load enables nothing beyond what showing the record does).
        rec = Record()
        rec.b[P1 + MODE] = 0
        rec.b[P1 + RANDOM] = 1
        load(app, self.put(rec, "server.cfg"))
        for ctl in ("1082", "1120", "1084", "1085", "1083"):
            self.assertFalse(app.enabled(p + ctl), ctl)
        self.assertEqual(app.checked(p + "1082"), 1)

    def test_chinese_lists(self):
        app = self.app("zh_CN.UTF-8")
        self.assertEqual(app.combo(SINGLE + "1120")[1], ["IP", "域名"])
        self.assertEqual(app.combo(SINGLE + "1071")[1], ["奇校验", "偶校验", "Mark校验", "Space校验", "无校验"])
        self.assertEqual(app.text(SINGLE + "1147"), "网络模式：")
        self.assertEqual(app.text(SINGLE + "1127"), "端口设置")

    def test_out_of_range_codes_show_no_selection_and_store_their_index_arithmetic(self):
        app = self.app()
        rec = Record()
        b = rec.b
        b[P1 + MODE], b[P1 + DATA], b[P1 + STOP], b[P1 + PARITY], b[P1 + USEDOM] = 7, 9, 0, 5, 2
        rec.u32(P1 + BAUD, 1000)
        load(app, self.put(rec, "odd.cfg"))
        p = SINGLE
        self.assertEqual(app.combo(p + "1086")[0], -1)
        self.assertEqual(app.text(p + "1095"), "7", "the mode echo")
        for ctl in ("1068", "1069", "1070", "1071"):
            self.assertEqual(app.combo(p + ctl)[0], -1, ctl)
        self.assertEqual(app.combo(p + "1120")[0], 1)
        self.assertTrue(app.visible(p + "1078"))
        self.assertFalse(app.visible(p + "1084"))
        self.assertTrue(app.enabled(p + "1082"), "mode 7 is not TCP SERVER")
        saved = self.saved(app, "odd_out")
        self.assertEqual((saved[P1 + MODE], saved[P1 + DATA], saved[P1 + STOP], saved[P1 + PARITY], saved[P1 + USEDOM]),
                         (0xFF, 4, 0, 0xFF, 1))
        self.assertEqual(saved[P1 + BAUD:P1 + BAUD + 4], (1000).to_bytes(4, "little"), "no selection keeps the rate")
        self.assertEqual(saved[P1 + DIP:P1 + DIP + 4], rec.bytes()[P1 + DIP:P1 + DIP + 4])

        # A rate in the list selects its item; an unknown rate afterwards
        # leaves that selection, and the store writes it.
        nine = Record()
        nine.u32(P1 + BAUD, 9600)
        load(app, self.put(nine, "b9600.cfg"))
        self.assertEqual(app.combo(p + "1068")[0], 5)
        load(app, self.put(rec, "odd.cfg"))
        self.assertEqual(app.combo(p + "1068")[0], 5)
        saved = self.saved(app, "odd_out2")
        self.assertEqual(saved[P1 + BAUD:P1 + BAUD + 4], (9600).to_bytes(4, "little"))

    def test_typed_values_are_cut_and_the_pack_length_warned(self):
        app = self.app()
        rec = Record()
        rec.b[44] = 5
        load(app, self.put(rec, "typed.cfg"))
        # DHCP 5: checked, the addresses disabled.
        self.assertEqual(app.checked(1057), 1)
        for ctl in (1055, 1056, 1066):
            self.assertFalse(app.enabled(ctl), ctl)
        p = SINGLE
        app.set_text(p + "1083", "70000")
        app.set_text(p + "1075", "300")        # the hidden retry field still takes part
        app.set_text(p + "1073", "1024")
        app.set_text(1053, "abc")
        app.set_text(1054, "FF")               # the MAC boxes are not read by a save
        app.click(1060)
        win, path = tfile(self.s, "typed_out")
        if os.path.exists(path + ".cfg"):
            os.remove(path + ".cfg")
        app.click(1015)
        warn = app.wait_box()
        self.assertEqual((warn.caption, warn.text), ("modcfg", "串口打包长度必须小于等于512!"))
        check_box(app, warn, "warning")
        warn.answer("OK")
        app.file_dialog(win)                   # the save goes on after the warning
        app.wait_box(text="Save Success!").answer("OK")
        saved = read(path + ".cfg")
        self.assertEqual(saved[P1 + LPORT:P1 + LPORT + 2], (4464).to_bytes(2, "little"))
        self.assertEqual(saved[P1 + RETRY], 44)
        self.assertEqual(saved[P1 + PLEN:P1 + PLEN + 4], bytes([0x00, 0x04, 0x00, 0x00]))
        self.assertEqual(saved[5:9], b"abc\0")
        self.assertEqual(saved[9:25], rec.bytes()[9:25], "name bytes after the terminator stay")
        self.assertEqual(saved[25], 0)
        self.assertEqual(saved[26:32], rec.bytes()[26:32])
        self.assertEqual(saved[44], 1)
        self.assertEqual(saved[55], 1)
        # Everything else as loaded.
        want = bytearray(expected_store(rec.bytes(), save=True, password_on=1))
        want[5:9] = b"abc\0"
        want[44] = 1
        want[P1 + LPORT:P1 + LPORT + 2] = (4464).to_bytes(2, "little")
        want[P1 + RETRY] = 44
        want[P1 + PLEN:P1 + PLEN + 4] = bytes([0x00, 0x04, 0x00, 0x00])
        self.assertEqual(saved, bytes(want), diff(saved, want))

        # A number field holding no number: the number prompt, and it and the
        # values after it in the exchange order keep their contents.
        app.set_text(p + "1073", "77")
        app.set_text(p + "1074", "x1")
        app.set_text(p + "1075", "9")
        win, path = tfile(self.s, "typed_bad")
        if os.path.exists(path + ".cfg"):
            os.remove(path + ".cfg")
        app.click(1015)
        prompt = app.wait_box()
        self.assertEqual(prompt.text, "Please enter a positive integer.")
        prompt.answer("OK")
        app.file_dialog(win)
        app.wait_box(text="Save Success!").answer("OK")
        saved = read(path + ".cfg")
        self.assertEqual(saved[P1 + PLEN:P1 + PLEN + 4], (77).to_bytes(4, "little"))
        self.assertEqual(saved[P1 + PTIME:P1 + PTIME + 4], (5).to_bytes(4, "little"))
        self.assertEqual(saved[P1 + RETRY], 44, "the retry value after the failing field keeps its value")

        # The same on the main dialog: a failing identity field (1090, before
        # the name in the exchange order) keeps the name value of the last
        # exchange; a failing web port field (1058, after it) does not.
        app.set_text(p + "1074", "5")
        for field, name, want_name in ((1090, "zz", b"abc\0"), (1058, "yy", b"yy\0")):
            app.set_text(1090, "33")
            app.set_text(1058, "0")
            app.set_text(field, "x")
            app.set_text(1053, name)
            win, path = tfile(self.s, "typed_main%d" % field)
            if os.path.exists(path + ".cfg"):
                os.remove(path + ".cfg")
            app.click(1015)
            prompt = app.wait_box()
            self.assertEqual(prompt.text, "Please enter a positive integer.", field)
            check_box(app, prompt, "warning")
            prompt.answer("OK")
            app.file_dialog(win)
            app.wait_box(text="Save Success!").answer("OK")
            saved = read(path + ".cfg")
            self.assertEqual(saved[5:5 + len(want_name)], want_name, field)
            self.assertEqual(saved[0], rec.b[0], "identity bytes are never written")

    def test_mode_random_and_connection_type_handlers(self):
        app = self.app()
        rec = Record(two_ports=True)
        rec.b[P0 + MODE] = 0
        load(app, self.put(rec, "handlers.cfg"))
        pages = {app.text("1098/#%d/1083" % i): "1098/#%d/" % i for i in (0, 1)}
        p1, p2 = pages["1000"], pages["20108"]
        # Port 1, TCP CLIENT as loaded: random checked, then TCP SERVER.
        app.click(p1 + "1082")
        self.assertFalse(app.enabled(p1 + "1083"))
        app.select(p1 + "1086", 0)
        self.assertEqual(app.checked(p1 + "1082"), 0)
        for ctl in ("1082", "1120", "1084"):
            self.assertFalse(app.enabled(p1 + ctl), ctl)
        self.assertTrue(app.enabled(p1 + "1083"))
        self.assertTrue(app.enabled(p1 + "1085"), "the destination port keeps its state")
        app.select(p1 + "1086", 2)
        for ctl in ("1082", "1120", "1084", "1085"):
            self.assertTrue(app.enabled(p1 + ctl), ctl)
        app.click(p1 + "1082")
        self.assertFalse(app.enabled(p1 + "1083"))
        app.click(p1 + "1082")
        self.assertTrue(app.enabled(p1 + "1083"))
        app.select(p1 + "1120", 1)
        self.assertTrue(app.visible(p1 + "1078"))
        self.assertFalse(app.visible(p1 + "1084"))
        app.set_text(p1 + "1078", "x" * 40)   # longer than the field's 33 bytes
        app.select(p1 + "1120", 0)
        self.assertFalse(app.visible(p1 + "1078"))
        self.assertTrue(app.visible(p1 + "1084"))
        app.select(p1 + "1120", 1)

        # The Port 2 page (TCP SERVER as loaded): no destination kind until
        # another mode; "Domain" there keeps the IP group shown.
        title, x, y, w, h = app.tabs(1098)[2][1]
        app.mouse(1098, x + w // 2, y + h // 2, "click")
        app.wait_until(lambda: app.visible(p2 + "1086"), what="Port 2 page shown")
        self.assertFalse(app.enabled(p2 + "1120"))
        self.assertFalse(app.enabled(p2 + "1076"))
        self.assertFalse(app.enabled(p2 + "1072"))
        app.select(p2 + "1086", 1)
        self.assertTrue(app.enabled(p2 + "1120"))
        app.select(p2 + "1120", 1)
        self.assertTrue(app.visible(p2 + "1084"))
        self.assertFalse(app.visible(p2 + "1078"))
        app.ip_set(p2 + "1084", "1.2.3.4")

        saved = self.saved(app, "handlers_out")
        self.assertEqual((saved[P1 + MODE], saved[P1 + RANDOM], saved[P1 + USEDOM]), (2, 0, 1))
        self.assertEqual(saved[P1 + DOMAIN:P1 + DOMAIN + 34], b"x" * 33 + b"\0")
        self.assertEqual(saved[P1 + DIP:P1 + DIP + 4], rec.bytes()[P1 + DIP:P1 + DIP + 4])
        self.assertEqual((saved[P0 + MODE], saved[P0 + USEDOM]), (1, 1))
        self.assertEqual(saved[P0 + DIP:P0 + DIP + 4], rec.bytes()[P0 + DIP:P0 + DIP + 4],
                         "with Domain chosen the address is not stored")
        self.assertEqual(saved[P0], 0)
        self.assertEqual(saved[P1], 1)

    def test_name_box_takes_no_more_bytes_than_the_record_holds(self):
        # Under the Chinese code page a Chinese character takes two of the 20
        # bytes of the name's field: what the box shows is what a save stores.
        app = self.app("zh_CN.UTF-8")
        ten = "一二三四五六七八九十"
        app.type(1053, ten)                    # 20 bytes: all taken
        self.assertEqual(app.text(1053), ten)
        app.type(1053, "a")                    # a 21st byte is refused
        self.assertEqual(app.text(1053), ten)
        app.set_sel(1053, 9, 10)               # the last character replaced by one byte
        app.type(1053, "b")
        app.type(1053, "c")                    # 20 bytes again
        app.type(1053, "中d")                  # neither fits any more
        self.assertEqual(app.text(1053), ten[:9] + "bc")
        saved = self.saved(app, "gbk_name", english=False)
        self.assertEqual(saved[5:25], (ten[:9] + "bc").encode("gbk"))
        self.assertEqual(saved[25], 0)


if __name__ == "__main__":
    rig.main()
