"""modcfg reads, writes and resets a module's configuration against the
module simulator: what the dialog shows of a record read, the bytes of
every set request, the reboot lock, the refusals and the faulty replies."""
import time

import rig
import mc_ids as mc
from modcfg_config_util import (LPORT, MAC_BOXES, MODE, P0, P1, SINGLE, ConfigCase, Record, adapter_mac, check_box,
                                dblclick_row, diff, expected_store, get_config, module, row_of, search, two_port_page)


class ReadAndWrite(ConfigCase):
    def test_read_shows_the_record_and_set_all_sends_it_back(self):
        rec = Record(junk=False)
        sim, app = self.start([module(self.s, rec, "read")])
        search(app)
        get_config(app)
        # The panel.
        self.assertEqual(app.text(mc.IDC_NAME), "Lab-CFG-1")
        self.assertEqual(app.ip_get(mc.IDC_IP), "192.168.7.20")
        self.assertEqual(app.ip_get(mc.IDC_GATEWAY), "192.168.7.1")
        self.assertEqual(app.ip_get(mc.IDC_MASK), "255.255.255.0")
        self.assertEqual([app.text(i) for i in MAC_BOXES], ["02", "5A", "51", "3C", "00", "01"])
        versions = (mc.IDC_DEVICE_TYPE, mc.IDC_DEVICE_SUBTYPE, mc.IDC_SERIAL_NUMBER, mc.IDC_HARDWARE_VERSION,
                    mc.IDC_SOFTWARE_VERSION)
        self.assertEqual([app.text(i) for i in versions], ["33", "2", "51", "20", "42"])
        self.assertEqual(app.checked(mc.IDC_DHCP), 0)
        self.assertEqual(app.checked(mc.IDC_SERIAL_NEGO), 1)
        self.assertEqual(app.checked(mc.IDC_PASSWORD_ON), 0, "byte 55 as received is not shown")
        # Byte 75 zero: one page, ports[1].
        self.assertTrue(app.visible(mc.IDC_SINGLE_PORT_TAB))
        self.assertFalse(app.visible(mc.IDC_TWO_PORT_TAB))
        self.assertEqual(app.combo(rig.ctl(SINGLE, mc.IDC_PP_MODE))[0], 1)
        self.assertEqual(app.combo(rig.ctl(SINGLE, mc.IDC_PP_BAUD))[0], 10)
        self.assertEqual(app.text(rig.ctl(SINGLE, mc.IDC_PP_LOCAL_PORT)), "1000")
        self.assertEqual(app.text(rig.ctl(SINGLE, mc.IDC_PP_DEST_PORT)), "8800")
        self.assertEqual(app.ip_get(rig.ctl(SINGLE, mc.IDC_PP_DEST_IP)), "192.168.7.100")
        self.assertEqual(app.text(rig.ctl(SINGLE, mc.IDC_PP_DOMAIN)), "mod.example")
        # "Set Basic" and the single page's "Set Port" exist; the port-2 box stays hidden.
        self.assertTrue(app.visible(mc.IDC_SET_BASIC))
        self.assertFalse(app.visible(mc.IDC_ENABLE_PORT2))
        self.assertEqual(app.text(mc.IDC_ENABLE_PORT2), "Enable Port2")

        before = len(sim.requests())
        app.click(mc.IDC_SET_ALL)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Config Success,device is rebooting,please operate later!",
                      timeout=5)
        locked_at = time.time()
        req = sim.requests()[before]
        self.assertEqual(req[16], 1)
        self.assertEqual(req[17:23], bytes.fromhex("025A513C0001"))
        self.assertEqual(req[23:29], adapter_mac(self.s))
        self.assertEqual(req[29], 204)
        want = expected_store(rec.bytes())
        self.assertEqual(req[30:234], want, diff(req[30:234], want))
        self.assertEqual(req[234:], bytes(51))
        # Bytes the tool never writes, and ports[0] (not shown) as read.
        got = req[30:234]
        for off in list(range(0, 5)) + [25, 45, 46, 64] + list(range(66, 76)) + [140]:
            self.assertEqual(got[off], rec.b[off], off)
        self.assertEqual(got[P0:P1], rec.bytes()[P0:P1])
        self.assertEqual(got[86:90], bytes([0x00, 0xC2, 0x01, 0x00]))
        self.assertEqual(got[151:155], bytes([0x00, 0xC2, 0x01, 0x00]))
        self.assertEqual(got[143:145], bytes([0xE8, 0x03]))
        # The simulator applied what was sent.
        self.assertEqual(sim.record()[5:26] + sim.record()[32:], want[5:26] + want[32:])

        # The reboot lock: command controls held, the adapter selector free.
        for ctl in (mc.IDC_MODULE_LIST, mc.IDC_SEARCH, mc.IDC_FACTORY_RESET, mc.IDC_SET_BASIC, mc.IDC_SET_ALL,
                    rig.ctl(SINGLE, mc.IDC_PP_SET_PORT), rig.ctl(two_port_page(0), mc.IDC_PP_SET_PORT),
                    rig.ctl(two_port_page(1), mc.IDC_PP_SET_PORT)):
            self.assertFalse(app.enabled(ctl), ctl)
        self.assertTrue(app.enabled(mc.IDC_ADAPTER))
        self.assertTrue(app.enabled(mc.IDC_SAVE_CONFIG))
        app.wait_text(mc.IDC_STATUS, "Operation Status:Rebooting finished!", timeout=8)
        self.assertGreater(time.time() - locked_at, 4.0, "the lock lasts one 5-second timer period")
        for ctl in (mc.IDC_MODULE_LIST, mc.IDC_SEARCH, mc.IDC_FACTORY_RESET, mc.IDC_SET_BASIC, mc.IDC_SET_ALL,
                    rig.ctl(SINGLE, mc.IDC_PP_SET_PORT), rig.ctl(two_port_page(0), mc.IDC_PP_SET_PORT),
                    rig.ctl(two_port_page(1), mc.IDC_PP_SET_PORT)):
            self.assertTrue(app.enabled(ctl), ctl)

    def test_hardware_address_boxes_go_into_the_set_request(self):
        rec = Record(junk=False)
        rec.b[P1 + MODE] = 0   # TCP SERVER: showing the block disables the peers
        sim, app = self.start([module(self.s, rec, "mac")])
        search(app)
        get_config(app)
        # The read enables its list over what showing the block disabled; the
        # address and port of the destination stay as the block left them.
        for ctl in (mc.IDC_PP_RANDOM, mc.IDC_PP_CONN_TYPE, mc.IDC_PP_CLOSE_ON_LOSS, mc.IDC_PP_PACK_LEN,
                    mc.IDC_PP_PACK_TIMEOUT, mc.IDC_PP_CLEAR_ON_CONNECT):
            self.assertTrue(app.enabled(rig.ctl(SINGLE, ctl)), ctl)
        for ctl in (mc.IDC_PP_DEST_IP, mc.IDC_PP_DEST_PORT):
            self.assertFalse(app.enabled(rig.ctl(SINGLE, ctl)), ctl)
        for ctl in (mc.IDC_PP_RETRY_LABEL, mc.IDC_PP_HELP_RETRY, mc.IDC_PP_RETRY):
            self.assertFalse(app.visible(rig.ctl(SINGLE, ctl)), ctl)
        for ctl, text in zip(MAC_BOXES, ["0A", "a", "G1", "", "1FF", "9c"]):
            app.set_text(ctl, text)
        # The password-on box checked: byte 55 = 1.
        app.click(mc.IDC_PASSWORD_ON)
        before = len(sim.requests())
        app.click(mc.IDC_SET_BASIC)   # "Set Basic" sends the whole record too
        app.wait_text(mc.IDC_STATUS, "Operation Status:Basic Setting success,rebooting,please opearate later!",
                      timeout=5)
        req = sim.requests()[before]
        self.assertEqual(req[16], 5)
        self.assertEqual(req[17:23], bytes.fromhex("025A513C0001"), "the module is the row's, not the boxes'")
        self.assertEqual(req[30 + 26:30 + 32], bytes([0x0A, 0x0A, 0x00, 0x00, 0xFF, 0x9C]))
        self.assertEqual(req[30 + 55], 1)
        self.assertFalse(app.enabled(mc.IDC_SEARCH), "SetBasic success locks as well")

    def test_two_ports_and_set_port(self):
        rec = Record(two_ports=True, junk=False)
        rec.u16(P0 + LPORT, 20108)
        sim, app = self.start([module(self.s, rec, "two", "code=0x86,for=set")])
        search(app)
        get_config(app)
        self.assertFalse(app.visible(mc.IDC_SINGLE_PORT_TAB))
        self.assertTrue(app.visible(mc.IDC_TWO_PORT_TAB))
        self.assertEqual([t[0] for t in app.tabs(mc.IDC_TWO_PORT_TAB)[2]], ["Port 1", "Port 2"])
        pages = {app.text(rig.ctl(two_port_page(i), mc.IDC_PP_LOCAL_PORT)): two_port_page(i) for i in (0, 1)}
        self.assertEqual(set(pages), {"1000", "20108"})
        port1, port2 = pages["1000"], pages["20108"]
        self.assertFalse(app.enabled(rig.ctl(port2, mc.IDC_PP_CONN_TYPE)),
                         "the Port 2 page never chooses a destination kind")

        # "Set Port" of a port-1 page: SetPort1 with the whole record; the
        # simulator answers every set with 0x86.
        before = len(sim.requests())
        app.click(rig.ctl(port1, mc.IDC_PP_SET_PORT))
        app.wait_text(mc.IDC_STATUS, "Operation Status:Port 1 Config Success!", timeout=5)
        req = sim.requests()[before]
        self.assertEqual(req[16], 6)
        want = expected_store(rec.bytes())
        self.assertEqual(req[30:234], want, diff(req[30:234], want))
        self.assertEqual(req[30 + P0], 0)
        self.assertEqual(req[30 + P1], 1)
        self.assertTrue(app.enabled(mc.IDC_SEARCH), "no reboot lock for a port")

        # "Set Port" of the Port 2 page: SetPort2. Then "Set ALL" answered
        # with 0x86 shows the port-1 text and holds nothing.
        app.wait_until(lambda: app.enabled(mc.IDC_ADAPTER), what="exchange ended")
        before = len(sim.requests())
        title, x, y, w, h = app.tabs(mc.IDC_TWO_PORT_TAB)[2][1]
        app.mouse(mc.IDC_TWO_PORT_TAB, x + w // 2, y + h // 2, "click")
        app.wait_until(lambda: app.visible(rig.ctl(port2, mc.IDC_PP_SET_PORT)), what="Port 2 page shown")
        self.assertFalse(app.visible(rig.ctl(port1, mc.IDC_PP_SET_PORT)))
        app.click(rig.ctl(port2, mc.IDC_PP_SET_PORT))
        app.wait_until(lambda: len(sim.requests()) > before, what="SetPort2 sent")
        self.assertEqual(sim.requests()[before][16], 7)
        app.wait_until(lambda: app.enabled(mc.IDC_ADAPTER), what="exchange ended")
        app.click(mc.IDC_SET_ALL)
        app.wait_until(lambda: len(sim.requests()) > before + 1, what="SetAll sent")
        self.assertEqual(sim.requests()[before + 1][16], 1)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Port 1 Config Success!", timeout=5)
        app.no_box(0.3)
        self.assertTrue(app.enabled(mc.IDC_SEARCH))
        self.assertTrue(app.enabled(mc.IDC_MODULE_LIST))


class RefusalsAndFaults(ConfigCase):
    def test_refusals_send_nothing(self):
        rec = Record(junk=False)
        sim, app = self.start([module(self.s, rec, "refuse")], locale="en_US.UTF-8")
        # No row selected: set and reset refuse with the same box.
        for ctl in (mc.IDC_SET_ALL, mc.IDC_FACTORY_RESET):
            app.click(ctl)
            box = app.wait_box()
            self.assertEqual(box.text, "Please choose one module from module list,if there is none,please search first")
            self.assertEqual(box.caption, "modcfg")
            check_box(app, box, None)
            box.answer("OK")
        self.assertEqual(sim.requests(), [])
        search(app)
        # A double click below the last row empties the MAC boxes and sends nothing.
        app.set_text(mc.IDC_MAC0, "7F")
        n = len(sim.requests())
        x, y, w, h = app.lv_item_rect(mc.IDC_MODULE_LIST, 0)
        app.mouse(mc.IDC_MODULE_LIST, x + 5, y + 4 * h + 10, "dblclick")
        app.sync()
        self.assertEqual([app.text(i) for i in MAC_BOXES], [""] * 6)
        app.no_box(0.3)
        self.assertEqual(len(sim.requests()), n)

        # A double click on a row while an exchange runs: the MAC boxes take
        # the row's text, and nothing is sent.
        app.click(mc.IDC_SEARCH)
        app.wait_until(lambda: app.lv_rows(mc.IDC_MODULE_LIST), what="a row during the search")
        self.assertFalse(app.enabled(mc.IDC_SEARCH), "the search still runs")
        n = len(sim.requests())
        app.set_text(mc.IDC_MAC0, "")
        dblclick_row(app, 0)
        app.sync()
        self.assertEqual(app.text(mc.IDC_MAC0), "02")
        self.assertEqual(app.text(mc.IDC_MAC5), "01")
        app.wait_text(mc.IDC_STATUS, "Operation Status:Searching Finished!", timeout=10)
        self.assertEqual(len(sim.requests()), n, "no get during the search")

        get_config(app)
        app.lv_select(mc.IDC_MODULE_LIST, 0)
        # Addresses whose first octet is 0 are refused before anything is sent.
        cases = [(mc.IDC_IP, "0.0.0.0"), (mc.IDC_IP, "0.1.2.3"), (mc.IDC_MASK, "0.255.255.0"),
                 (mc.IDC_GATEWAY, "0.168.7.1")]
        for ctl, bad in cases:
            good = app.ip_get(ctl)
            app.ip_set(ctl, bad)
            for button in (mc.IDC_SET_ALL, mc.IDC_SET_BASIC):
                n = len(sim.requests())
                app.click(button)
                box = app.wait_box()
                self.assertEqual(box.text, "Pamameters not correct,please check!")
                if (ctl, button) == (mc.IDC_IP, mc.IDC_SET_ALL):
                    check_box(app, box, "warning")
                box.answer("OK")
                app.sync()
                self.assertEqual(len(sim.requests()), n, (ctl, bad, button))
                self.assertTrue(app.enabled(mc.IDC_ADAPTER))
            app.ip_set(ctl, good)
        # DHCP on and the address blank: refused as well.
        app.click(mc.IDC_DHCP)
        self.assertFalse(app.enabled(mc.IDC_IP))
        app.ip_clear(mc.IDC_IP)
        app.click(mc.IDC_SET_ALL)
        box = app.wait_box()
        self.assertEqual(box.text, "Pamameters not correct,please check!")
        box.answer("OK")
        # 10.0.0.0 passes: only first octets count. The exchange works after
        # the refusals (the socket was closed again).
        app.click(mc.IDC_DHCP)
        app.ip_set(mc.IDC_IP, "10.0.0.0")
        n = len(sim.requests())
        app.click(mc.IDC_SET_ALL)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Config Success,device is rebooting,please operate later!",
                      timeout=5)
        self.assertEqual(sim.requests()[n][30 + 32:30 + 36], bytes([10, 0, 0, 0]))
        self.assertEqual(sim.requests()[n][30 + 44], 0)

    def test_faulty_replies(self):
        good, flip, pc, short, stray = ("02:5A:51:3C:00:0%d" % i for i in range(1, 6))
        recs = {}
        mods = []
        for mac, fault, name in ((good, "", b"Good"), (flip, "flip=10,for=set", b"Flip"),
                                 (pc, "pcmac=02:00:00:00:00:99,for=set", b"OtherPc"),
                                 (short, "datalen=203,for=get", b"Short"), (stray, "stray,for=reset", b"Stray")):
            recs[mac] = Record(name=name, mac=mac, junk=False)
            mods.append(module(self.s, recs[mac], name.decode(), fault))
        sim, app = self.start(mods, locale="en_US.UTF-8")
        search(app)

        # An echo with one byte changed fails, without the lock.
        get_config(app, flip)
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, flip))
        app.click(mc.IDC_SET_ALL)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Get Config Failed", timeout=5)
        app.wait_until(lambda: app.enabled(mc.IDC_ADAPTER), what="exchange ended")
        self.assertTrue(app.enabled(mc.IDC_SEARCH))

        # A reply for another PC is ignored: the exchange ends silently.
        get_config(app, pc)
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, pc))
        n = len(sim.requests())
        app.click(mc.IDC_SET_ALL)
        sim.wait_requests(n + 1)
        app.wait_until(lambda: not app.enabled(mc.IDC_ADAPTER), timeout=1, what="exchange running")
        app.wait_until(lambda: app.enabled(mc.IDC_ADAPTER), timeout=5, what="exchange ended")
        self.assertEqual(app.text(mc.IDC_STATUS), "Operation Status:")
        self.assertTrue(app.enabled(mc.IDC_SEARCH))

        # A get reply of 203 bytes fails and leaves the dialog as it was.
        get_config(app, good)
        app.set_text(mc.IDC_NAME, "Edited")
        dblclick_row(app, row_of(app, short))
        app.wait_text(mc.IDC_STATUS, "Operation Status:Get Config Failed!", timeout=5)
        app.wait_until(lambda: app.enabled(mc.IDC_MODULE_LIST), what="module list enabled again")
        app.sync()
        self.assertEqual(app.text(mc.IDC_NAME), "Edited")
        self.assertEqual([app.text(i) for i in MAC_BOXES],
                         ["02", "5A", "51", "3C", "00", "04"], "the boxes take the double-clicked row's MAC")
        # The record is still the good module's: a set sends its bytes.
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, good))
        for ctl, text in zip(MAC_BOXES, ["02", "5A", "51", "3C", "00", "01"]):
            app.set_text(ctl, text)
        n = len(sim.requests())
        app.click(mc.IDC_SET_ALL)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Config Success,device is rebooting,please operate later!",
                      timeout=5)
        want = bytearray(expected_store(recs[good].bytes()))
        want[5:12] = b"Edited\0"
        self.assertEqual(sim.requests()[n][30:234], bytes(want), diff(sim.requests()[n][30:234], want))
        app.wait_text(mc.IDC_STATUS, "Operation Status:Rebooting finished!", timeout=8)

        # Reset: the good module answers; a stray datagram ends a reset at once.
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, good))
        app.click(mc.IDC_FACTORY_RESET)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Reset Success", timeout=5)
        app.wait_until(lambda: app.enabled(mc.IDC_FACTORY_RESET), what="reset ended")
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, stray))
        n = len(sim.requests())
        app.click(mc.IDC_FACTORY_RESET)
        sim.wait_requests(n + 1)
        app.wait_until(lambda: app.enabled(mc.IDC_FACTORY_RESET) and app.enabled(mc.IDC_ADAPTER), timeout=5,
                       what="reset ended")
        time.sleep(0.3)
        self.assertEqual(app.text(mc.IDC_STATUS), "Operation Status:", "the real reply after the stray is never judged")
        app.no_box(0.2)


class ChineseTexts(ConfigCase):
    def test_status_texts_and_boxes_in_chinese(self):
        good, port2, flip, short = ("02:5A:51:3C:01:0%d" % i for i in range(1, 5))
        mods = [module(self.s, Record(name=n, mac=m, junk=False), "zh" + n.decode(), f)
                for m, n, f in ((good, b"Good", ""), (port2, b"Port2", "code=0x87,for=set"),
                                (flip, b"Flip", "flip=3,for=set"), (short, b"Short", "datalen=0,for=get"))]
        sim, app = self.start(mods, locale="zh_CN.UTF-8")
        app.click(mc.IDC_SET_ALL)
        box = app.wait_box()
        self.assertEqual(box.text, "请现在模块列表中选择一个模块,若模块列表中没有模块，请先搜索模块")
        check_box(app, box, None)
        box.answer("OK")
        search(app, english=False)
        get_config(app, good, english=False)
        self.assertEqual(app.text(mc.IDC_ENABLE_PORT2), "启用端口2")
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, good))
        app.ip_set(mc.IDC_GATEWAY, "0.0.0.1")
        app.click(mc.IDC_SET_ALL)
        box = app.wait_box()
        self.assertEqual(box.text, "设置参数不正确,请检查!")
        check_box(app, box, "warning")
        box.answer("OK")
        app.ip_set(mc.IDC_GATEWAY, "192.168.7.1")

        # "Set Port" of the single page: the reply code 0x86 names port 1.
        app.click(rig.ctl(SINGLE, mc.IDC_PP_SET_PORT))
        app.wait_text(mc.IDC_STATUS, "操作状态:端口1配置成功!", timeout=5)
        app.wait_until(lambda: app.enabled(mc.IDC_ADAPTER), what="exchange ended")
        for mac, text in ((port2, "操作状态:端口2配置成功!"), (flip, "操作状态:配置失败")):
            app.lv_select(mc.IDC_MODULE_LIST, row_of(app, mac))
            app.click(mc.IDC_SET_ALL)
            app.wait_text(mc.IDC_STATUS, text, timeout=5)
            app.wait_until(lambda: app.enabled(mc.IDC_ADAPTER), what="exchange ended")
        dblclick_row(app, row_of(app, short))
        app.wait_text(mc.IDC_STATUS, "操作状态:获取配置失败", timeout=5)
        app.wait_until(lambda: app.enabled(mc.IDC_MODULE_LIST), what="module list enabled again")
        app.lv_select(mc.IDC_MODULE_LIST, row_of(app, good))
        app.click(mc.IDC_FACTORY_RESET)
        app.wait_text(mc.IDC_STATUS, "操作状态:复位成功", timeout=5)
        app.wait_until(lambda: app.enabled(mc.IDC_FACTORY_RESET), what="reset ended")
        app.click(mc.IDC_SET_ALL)
        app.wait_text(mc.IDC_STATUS, "操作状态:配置成功,设备正在复位中,请稍后操作!", timeout=5)
        app.wait_text(mc.IDC_STATUS, "操作状态:重启完成!", timeout=8)


if __name__ == "__main__":
    rig.main()
