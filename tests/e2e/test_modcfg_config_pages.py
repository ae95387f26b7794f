"""modcfg's port pages and basic panel: what a loaded record shows, the
handlers of the mode, random-port and connection-type controls, and the
bytes a store writes for typed and out-of-range values (seen in the .cfg
file that a save writes)."""
import os

import rig
import mc_ids as mc
from modcfg_config_util import (BAUD, DATA, DIP, DOMAIN, LPORT, MODE, P0, P1, PARITY, PLEN, PTIME, RANDOM, RETRY,
                                SINGLE, STOP, USEDOM, ConfigCase, Record, check_box, diff, expected_store, load, read,
                                tfile, two_port_page)


class Pages(ConfigCase):

    def put(self, rec, name):
        win, path = tfile(self.s, name)
        rec.write(path)
        return win

    def test_page_at_opening(self):
        app = self.app()
        p = SINGLE
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_MODE)),
                         (0, ["TCP SERVER", "TCP CLIENT", "UDP SERVER", "UDP CLIENT"]))
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_CONN_TYPE)), (0, ["IP", "Domain"]))
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_PARITY)), (-1, ["Odd", "Even", "Mark", "Space", "None"]))
        for ctl in (mc.IDC_PP_BAUD, mc.IDC_PP_DATA_BITS, mc.IDC_PP_STOP_BITS):
            self.assertEqual(app.combo(rig.ctl(p, ctl))[0], -1, ctl)
        for ctl in (mc.IDC_PP_RANDOM, mc.IDC_PP_CONN_TYPE, mc.IDC_PP_DEST_IP, mc.IDC_PP_DEST_PORT):
            self.assertFalse(app.enabled(rig.ctl(p, ctl)), ctl)
        for ctl in (mc.IDC_PP_DEST_IP_LABEL, mc.IDC_PP_DEST_IP, mc.IDC_PP_HELP_DEST_IP, mc.IDC_PP_DEST_PORT_LABEL,
                    mc.IDC_PP_DEST_PORT, mc.IDC_PP_HELP_DEST_PORT):
            self.assertTrue(app.visible(rig.ctl(p, ctl)), ctl)
        for ctl in (mc.IDC_PP_DNS_LABEL, mc.IDC_PP_DOMAIN_LABEL, mc.IDC_PP_HELP_DNS, mc.IDC_PP_HELP_DOMAIN,
                    mc.IDC_PP_DNS, mc.IDC_PP_DOMAIN):
            self.assertFalse(app.visible(rig.ctl(p, ctl)), ctl)
        texts = {mc.IDC_PP_MODE_LABEL: "Mode:", mc.IDC_PP_LOCAL_PORT_LABEL: "Local Port:",
                 mc.IDC_PP_CONN_TYPE_LABEL: "Conn Type:", mc.IDC_PP_DEST_IP_LABEL: "Dest IP:",
                 mc.IDC_PP_DEST_PORT_LABEL: "Dest Port:",
                 mc.IDC_PP_BAUD_LABEL: "Baud:", mc.IDC_PP_DATA_BITS_LABEL: "Data Bit:",
                 mc.IDC_PP_STOP_BITS_LABEL: "Stop Bit:", mc.IDC_PP_PARITY_LABEL: "Parity:",
                 mc.IDC_PP_LINK_LOSS_LABEL: "Conn Lost:",
                 mc.IDC_PP_PACK_LEN_LABEL: "Pack Len:", mc.IDC_PP_PACK_TIME_LABEL: "Pack TimeOut:",
                 mc.IDC_PP_CONNECT_LABEL: "Reconnect:", mc.IDC_PP_RANDOM: "Random:",
                 mc.IDC_PP_CLOSE_ON_LOSS: "Close Conn", mc.IDC_PP_CLEAR_ON_CONNECT: "Clear Buff",
                 mc.IDC_PP_DOMAIN_LABEL: "DNS:", mc.IDC_PP_SET_PORT: "Set Port",
                 mc.IDC_PP_RETRY_LABEL: "最大重试次数：", mc.IDC_PP_PACK_LEN_NOTE: "(<=512)"}
        for page in (SINGLE, two_port_page(0), two_port_page(1)):
            for ctl, text in texts.items():
                self.assertEqual(app.text(rig.ctl(page, ctl)), text, rig.ctl(page, ctl))
        # A loaded TCP SERVER block disables what that mode does not use (a
        # load enables nothing beyond what showing the record does).
        rec = Record()
        rec.b[P1 + MODE] = 0
        rec.b[P1 + RANDOM] = 1
        load(app, self.put(rec, "server.cfg"))
        for ctl in (mc.IDC_PP_RANDOM, mc.IDC_PP_CONN_TYPE, mc.IDC_PP_DEST_IP, mc.IDC_PP_DEST_PORT,
                    mc.IDC_PP_LOCAL_PORT):
            self.assertFalse(app.enabled(rig.ctl(p, ctl)), ctl)
        self.assertEqual(app.checked(rig.ctl(p, mc.IDC_PP_RANDOM)), 1)

    def test_chinese_lists(self):
        app = self.app("zh_CN.UTF-8")
        self.assertEqual(app.combo(rig.ctl(SINGLE, mc.IDC_PP_CONN_TYPE))[1], ["IP", "域名"])
        self.assertEqual(app.combo(rig.ctl(SINGLE, mc.IDC_PP_PARITY))[1], ["奇校验", "偶校验", "Mark校验", "Space校验", "无校验"])
        self.assertEqual(app.text(rig.ctl(SINGLE, mc.IDC_PP_MODE_LABEL)), "网络模式：")
        self.assertEqual(app.text(rig.ctl(SINGLE, mc.IDC_PP_SET_PORT)), "端口设置")

    def test_out_of_range_codes_show_no_selection_and_store_their_index_arithmetic(self):
        app = self.app()
        rec = Record()
        b = rec.b
        b[P1 + MODE], b[P1 + DATA], b[P1 + STOP], b[P1 + PARITY], b[P1 + USEDOM] = 7, 9, 0, 5, 2
        rec.u32(P1 + BAUD, 1000)
        load(app, self.put(rec, "odd.cfg"))
        p = SINGLE
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_MODE))[0], -1)
        self.assertEqual(app.text(rig.ctl(p, mc.IDC_PP_MODE_ECHO)), "7", "the mode echo")
        for ctl in (mc.IDC_PP_BAUD, mc.IDC_PP_DATA_BITS, mc.IDC_PP_STOP_BITS, mc.IDC_PP_PARITY):
            self.assertEqual(app.combo(rig.ctl(p, ctl))[0], -1, ctl)
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_CONN_TYPE))[0], 1)
        self.assertTrue(app.visible(rig.ctl(p, mc.IDC_PP_DOMAIN)))
        self.assertFalse(app.visible(rig.ctl(p, mc.IDC_PP_DEST_IP)))
        self.assertTrue(app.enabled(rig.ctl(p, mc.IDC_PP_RANDOM)), "mode 7 is not TCP SERVER")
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
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_BAUD))[0], 5)
        load(app, self.put(rec, "odd.cfg"))
        self.assertEqual(app.combo(rig.ctl(p, mc.IDC_PP_BAUD))[0], 5)
        saved = self.saved(app, "odd_out2")
        self.assertEqual(saved[P1 + BAUD:P1 + BAUD + 4], (9600).to_bytes(4, "little"))

    def test_typed_values_are_cut_and_the_pack_length_warned(self):
        app = self.app()
        rec = Record()
        rec.b[44] = 5
        load(app, self.put(rec, "typed.cfg"))
        # DHCP 5: checked, the addresses disabled.
        self.assertEqual(app.checked(mc.IDC_DHCP), 1)
        for ctl in (mc.IDC_IP, mc.IDC_GATEWAY, mc.IDC_MASK):
            self.assertFalse(app.enabled(ctl), ctl)
        p = SINGLE
        app.set_text(rig.ctl(p, mc.IDC_PP_LOCAL_PORT), "70000")
        app.set_text(rig.ctl(p, mc.IDC_PP_RETRY), "300")        # the hidden retry field still takes part
        app.set_text(rig.ctl(p, mc.IDC_PP_PACK_LEN), "1024")
        app.set_text(mc.IDC_NAME, "abc")
        app.set_text(mc.IDC_MAC0, "FF")               # the MAC boxes are not read by a save
        app.click(mc.IDC_PASSWORD_ON)
        win, path = tfile(self.s, "typed_out")
        if os.path.exists(path + ".cfg"):
            os.remove(path + ".cfg")
        app.click(mc.IDC_SAVE_CONFIG)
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
        app.set_text(rig.ctl(p, mc.IDC_PP_PACK_LEN), "77")
        app.set_text(rig.ctl(p, mc.IDC_PP_PACK_TIMEOUT), "x1")
        app.set_text(rig.ctl(p, mc.IDC_PP_RETRY), "9")
        win, path = tfile(self.s, "typed_bad")
        if os.path.exists(path + ".cfg"):
            os.remove(path + ".cfg")
        app.click(mc.IDC_SAVE_CONFIG)
        prompt = app.wait_box()
        self.assertEqual(prompt.text, "Please enter a positive integer.")
        prompt.answer("OK")
        app.file_dialog(win)
        app.wait_box(text="Save Success!").answer("OK")
        saved = read(path + ".cfg")
        self.assertEqual(saved[P1 + PLEN:P1 + PLEN + 4], (77).to_bytes(4, "little"))
        self.assertEqual(saved[P1 + PTIME:P1 + PTIME + 4], (5).to_bytes(4, "little"))
        self.assertEqual(saved[P1 + RETRY], 44, "the retry value after the failing field keeps its value")

        # The same on the main dialog: a failing identity field (the device
        # type, before the name in the exchange order) keeps the name value of
        # the last exchange; a failing web port field (after it) does not.
        app.set_text(rig.ctl(p, mc.IDC_PP_PACK_TIMEOUT), "5")
        for field, name, want_name in ((mc.IDC_DEVICE_TYPE, "zz", b"abc\0"), (mc.IDC_WEB_PORT, "yy", b"yy\0")):
            app.set_text(mc.IDC_DEVICE_TYPE, "33")
            app.set_text(mc.IDC_WEB_PORT, "0")
            app.set_text(field, "x")
            app.set_text(mc.IDC_NAME, name)
            win, path = tfile(self.s, "typed_main%d" % field)
            if os.path.exists(path + ".cfg"):
                os.remove(path + ".cfg")
            app.click(mc.IDC_SAVE_CONFIG)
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
        pages = {app.text(rig.ctl(two_port_page(i), mc.IDC_PP_LOCAL_PORT)): two_port_page(i) for i in (0, 1)}
        p1, p2 = pages["1000"], pages["20108"]
        # Port 1, TCP CLIENT as loaded: random checked, then TCP SERVER.
        app.click(rig.ctl(p1, mc.IDC_PP_RANDOM))
        self.assertFalse(app.enabled(rig.ctl(p1, mc.IDC_PP_LOCAL_PORT)))
        app.select(rig.ctl(p1, mc.IDC_PP_MODE), 0)
        self.assertEqual(app.checked(rig.ctl(p1, mc.IDC_PP_RANDOM)), 0)
        for ctl in (mc.IDC_PP_RANDOM, mc.IDC_PP_CONN_TYPE, mc.IDC_PP_DEST_IP):
            self.assertFalse(app.enabled(rig.ctl(p1, ctl)), ctl)
        self.assertTrue(app.enabled(rig.ctl(p1, mc.IDC_PP_LOCAL_PORT)))
        self.assertTrue(app.enabled(rig.ctl(p1, mc.IDC_PP_DEST_PORT)), "the destination port keeps its state")
        app.select(rig.ctl(p1, mc.IDC_PP_MODE), 2)
        for ctl in (mc.IDC_PP_RANDOM, mc.IDC_PP_CONN_TYPE, mc.IDC_PP_DEST_IP, mc.IDC_PP_DEST_PORT):
            self.assertTrue(app.enabled(rig.ctl(p1, ctl)), ctl)
        app.click(rig.ctl(p1, mc.IDC_PP_RANDOM))
        self.assertFalse(app.enabled(rig.ctl(p1, mc.IDC_PP_LOCAL_PORT)))
        app.click(rig.ctl(p1, mc.IDC_PP_RANDOM))
        self.assertTrue(app.enabled(rig.ctl(p1, mc.IDC_PP_LOCAL_PORT)))
        app.select(rig.ctl(p1, mc.IDC_PP_CONN_TYPE), 1)
        self.assertTrue(app.visible(rig.ctl(p1, mc.IDC_PP_DOMAIN)))
        self.assertFalse(app.visible(rig.ctl(p1, mc.IDC_PP_DEST_IP)))
        app.set_text(rig.ctl(p1, mc.IDC_PP_DOMAIN), "x" * 40)   # longer than the field's 33 bytes
        app.select(rig.ctl(p1, mc.IDC_PP_CONN_TYPE), 0)
        self.assertFalse(app.visible(rig.ctl(p1, mc.IDC_PP_DOMAIN)))
        self.assertTrue(app.visible(rig.ctl(p1, mc.IDC_PP_DEST_IP)))
        app.select(rig.ctl(p1, mc.IDC_PP_CONN_TYPE), 1)

        # The Port 2 page (TCP SERVER as loaded): no destination kind until
        # another mode; "Domain" there keeps the IP group shown.
        title, x, y, w, h = app.tabs(mc.IDC_TWO_PORT_TAB)[2][1]
        app.mouse(mc.IDC_TWO_PORT_TAB, x + w // 2, y + h // 2, "click")
        app.wait_until(lambda: app.visible(rig.ctl(p2, mc.IDC_PP_MODE)), what="Port 2 page shown")
        self.assertFalse(app.enabled(rig.ctl(p2, mc.IDC_PP_CONN_TYPE)))
        self.assertFalse(app.enabled(rig.ctl(p2, mc.IDC_PP_CLEAR_ON_CONNECT)))
        self.assertFalse(app.enabled(rig.ctl(p2, mc.IDC_PP_CLOSE_ON_LOSS)))
        app.select(rig.ctl(p2, mc.IDC_PP_MODE), 1)
        self.assertTrue(app.enabled(rig.ctl(p2, mc.IDC_PP_CONN_TYPE)))
        app.select(rig.ctl(p2, mc.IDC_PP_CONN_TYPE), 1)
        self.assertTrue(app.visible(rig.ctl(p2, mc.IDC_PP_DEST_IP)))
        self.assertFalse(app.visible(rig.ctl(p2, mc.IDC_PP_DOMAIN)))
        app.ip_set(rig.ctl(p2, mc.IDC_PP_DEST_IP), "1.2.3.4")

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
        app.type(mc.IDC_NAME, ten)                    # 20 bytes: all taken
        self.assertEqual(app.text(mc.IDC_NAME), ten)
        app.type(mc.IDC_NAME, "a")                    # a 21st byte is refused
        self.assertEqual(app.text(mc.IDC_NAME), ten)
        app.set_sel(mc.IDC_NAME, 9, 10)               # the last character replaced by one byte
        app.type(mc.IDC_NAME, "b")
        app.type(mc.IDC_NAME, "c")                    # 20 bytes again
        app.type(mc.IDC_NAME, "中d")                  # neither fits any more
        self.assertEqual(app.text(mc.IDC_NAME), ten[:9] + "bc")
        saved = self.saved(app, "gbk_name", english=False)
        self.assertEqual(saved[5:25], (ten[:9] + "bc").encode("gbk"))
        self.assertEqual(saved[25], 0)


if __name__ == "__main__":
    rig.main()
