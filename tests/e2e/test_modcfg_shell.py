#!/usr/bin/env python3
"""modcfg shell end to end: the main dialog in Chinese and in English (every
control of the main dialog with its kind, text and place), the dialog
templates as written, the module list's columns, the port pages in their tab
controls and page switching by mouse clicks, the About box from the system
menu, the icons, the trace lines of the start, the version resource and the
imports, the framework's number prompt, and Enter, Escape and the close box
ending the program."""
import os
import re
import unittest

import rig
import mc_ids as mc
from pe import Pe

WM_GETICON, WM_QUERYDRAGICON, EM_GETLIMITTEXT = 0x7F, 0x37, 0xD5
LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037
LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS = 0x1, 0x4, 0x8
LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT = 0x1, 0x20
WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME, WS_CHILD = (
    0xC00000, 0x80000, 0x20000, 0x10000, 0x40000, 0x40000000)
ES_PASSWORD = 0x20

# Visible controls of the main dialog: id -> (kind, Chinese, English, rectangle
# in dialog units). An English text equal to the Chinese one stays unchanged.
MAIN = {
    mc.IDC_ADAPTER_LABEL: ("label", "适配器:", "Adapter:", (14, 9, 30, 8)),
    mc.IDC_ADAPTER: ("combo", None, None, (47, 7, 134, 84)),
    mc.IDC_ADAPTER_REFRESH: ("button", "刷新网卡", "Refresh", (184, 7, 36, 12)),
    mc.IDC_MODULE_GROUP: ("group", "设备列表(双击设备列表中的模块，可以获取对应设备的配置)",
                          "Module List(Double Click to get configuration)", (10, 25, 212, 115)),
    mc.IDC_MODULE_LIST: ("list", None, None, (13, 37, 205, 98)),
    mc.IDC_SEARCH: ("flat", "搜索设备", "Search", (10, 145, 212, 22)),
    mc.IDC_FACTORY_RESET: ("flat", "恢复出厂设置", "Reset", (10, 172, 57, 20)),
    mc.IDC_LOAD_CONFIG: ("flat", "加载配置文件", "Load Config", (83, 172, 64, 21)),
    mc.IDC_SAVE_CONFIG: ("flat", "保存配置文件", "Save Config", (161, 172, 61, 21)),
    mc.IDC_BASIC_GROUP: ("group", "基础设置", "Basic", (10, 198, 213, 118)),
    mc.IDC_NAME_LABEL: ("label", "设备名：", "Name:", (14, 213, 31, 8)),
    mc.IDC_NAME: ("edit", None, None, (64, 210, 104, 14)),
    mc.IDC_DHCP_LABEL: ("label", "DHCP：", "DHCP：", (16, 229, 24, 8)),
    mc.IDC_DHCP: ("check", "开启", "On", (64, 229, 31, 10)),
    mc.IDC_IP_LABEL: ("label", "设备IP：", "IP:", (16, 247, 32, 8)),
    mc.IDC_IP: ("ip", None, None, (64, 242, 104, 15)),
    mc.IDC_MASK_LABEL: ("label", "子网掩码：", "Mask:", (14, 265, 38, 8)),
    mc.IDC_MASK: ("ip", None, None, (64, 261, 104, 15)),
    mc.IDC_GATEWAY_LABEL: ("label", "网关：", "GateWay:", (14, 283, 32, 8)),
    mc.IDC_GATEWAY: ("ip", None, None, (64, 280, 104, 15)),
    mc.IDC_SERIAL_NEGO_LABEL: ("label", "串口协商配置：", "Serial Nego:", (14, 302, 53, 8)),
    mc.IDC_SERIAL_NEGO: ("check", "开启", "On", (69, 301, 47, 10)),
    mc.IDC_ENABLE_PORT2: ("check-left", "启用端口2", "启用端口2", (239, 7, 74, 10)),
    mc.IDC_SINGLE_PORT_TAB: ("tab", None, None, (239, 17, 185, 271)),
    mc.IDC_TWO_PORT_TAB: ("tab", None, None, (239, 17, 185, 271)),
    mc.IDC_SET_ALL: ("button", "配置设备参数", "Set ALL", (238, 294, 187, 23)),
    mc.IDC_STATUS: ("label", "操作状态:", "Operation Status:", (13, 326, 406, 10)),
}
for _id, _y in zip((mc.IDC_HELP_NAME, mc.IDC_HELP_DHCP, mc.IDC_HELP_IP, mc.IDC_HELP_MASK, mc.IDC_HELP_GATEWAY,
                    mc.IDC_HELP_SERIAL_NEGO), (213, 229, 245, 264, 283, 301)):
    MAIN[_id] = ("help", "(?)", "(?)", (179, _y, 13, 8))
# Beyond the right edge: id -> (kind, Chinese, English).
BEYOND = {i: ("edit", None, None) for i in (mc.IDC_DEVICE_TYPE, mc.IDC_DEVICE_SUBTYPE, mc.IDC_SERIAL_NUMBER,
                                            mc.IDC_HARDWARE_VERSION, mc.IDC_SOFTWARE_VERSION, mc.IDC_MAC0, mc.IDC_MAC1,
                                            mc.IDC_MAC2, mc.IDC_MAC3, mc.IDC_MAC4, mc.IDC_MAC5, mc.IDC_WEB_PORT,
                                            mc.IDC_USER, mc.IDC_PASSWORD)}
BEYOND.update({
    mc.IDC_MAC_LABEL: ("label", "MAC：", "MAC："),
    mc.IDC_PASSWORD_ON: ("check", "开启", "开启"),
    mc.IDC_FIRMWARE_UPDATE: ("check", "开启", "开启"),
    mc.IDC_USER_LOGIN_LABEL: ("label", "用户名认证:", "User Login:"),
    mc.IDC_USER_LOGIN: ("check", "启用", "On"),
    mc.IDC_SET_BASIC: ("button", "基础设置", "Set Basic"),
})
for _id in (mc.IDC_HELP_DEVICE_TYPE, mc.IDC_HELP_DEVICE_SUBTYPE, mc.IDC_HELP_SERIAL_NUMBER, mc.IDC_HELP_HW_VERSION,
            mc.IDC_HELP_SW_VERSION, mc.IDC_HELP_MAC, mc.IDC_HELP_WEB_PORT, mc.IDC_HELP_USER, mc.IDC_HELP_PASSWORD,
            mc.IDC_HELP_FIRMWARE, mc.IDC_HELP_USER_LOGIN):
    BEYOND[_id] = ("help", "(?)", "(?)")
BEYOND_LABELS = ["设备类型：", "设备子类型：", "设备序列号：", "硬件版本号：", "软件版本号：", "WEB端口：", "用户名：", "密码：", "固件升级："]
MAC_BOXES = (mc.IDC_MAC0, mc.IDC_MAC1, mc.IDC_MAC2, mc.IDC_MAC3, mc.IDC_MAC4, mc.IDC_MAC5)

# Port page template 134: id -> rectangle (dialog units); help marks at x 153.
PAGE = {
    mc.IDC_PP_MODE_LABEL: (12, 20, 41, 8), mc.IDC_PP_MODE: (61, 18, 59, 67),
    mc.IDC_PP_LOCAL_PORT_LABEL: (12, 38, 48, 8), mc.IDC_PP_RANDOM: (61, 38, 34, 8),
    mc.IDC_PP_LOCAL_PORT: (99, 36, 35, 12),
    mc.IDC_PP_CONN_TYPE_LABEL: (12, 53, 47, 8), mc.IDC_PP_CONN_TYPE: (61, 51, 48, 43),
    mc.IDC_PP_DEST_IP_LABEL: (12, 68, 50, 8), mc.IDC_PP_DOMAIN_LABEL: (12, 69, 30, 8),
    mc.IDC_PP_DEST_IP: (61, 67, 88, 12),
    mc.IDC_PP_DOMAIN: (61, 68, 88, 12), mc.IDC_PP_DEST_PORT_LABEL: (12, 85, 45, 8),
    mc.IDC_PP_DEST_PORT: (61, 83, 38, 12), mc.IDC_PP_BAUD_LABEL: (12, 101, 45, 8), mc.IDC_PP_BAUD: (61, 99, 50, 67),
    mc.IDC_PP_DATA_BITS_LABEL: (12, 117, 46, 8), mc.IDC_PP_DATA_BITS: (61, 115, 50, 54),
    mc.IDC_PP_STOP_BITS_LABEL: (12, 132, 48, 8), mc.IDC_PP_STOP_BITS: (61, 131, 50, 48),
    mc.IDC_PP_PARITY_LABEL: (12, 149, 46, 8), mc.IDC_PP_PARITY: (61, 147, 50, 54),
    mc.IDC_PP_LINK_LOSS_LABEL: (12, 164, 48, 8), mc.IDC_PP_CLOSE_ON_LOSS: (61, 164, 69, 8),
    mc.IDC_PP_PACK_LEN_LABEL: (12, 181, 55, 8), mc.IDC_PP_PACK_LEN: (68, 179, 35, 12),
    mc.IDC_PP_PACK_LEN_NOTE: (104, 181, 41, 8), mc.IDC_PP_PACK_TIME_LABEL: (12, 198, 55, 8),
    mc.IDC_PP_PACK_TIMEOUT: (68, 196, 35, 12), mc.IDC_PP_PACK_TIME_NOTE: (112, 197, 22, 8),
    mc.IDC_PP_CONNECT_LABEL: (12, 214, 53, 8), mc.IDC_PP_CLEAR_ON_CONNECT: (68, 214, 54, 8),
    mc.IDC_PP_RETRY_LABEL: (12, 230, 52, 8), mc.IDC_PP_RETRY: (68, 228, 35, 12),
}
PAGE_HELP_ROWS = {mc.IDC_PP_HELP_MODE: 20, mc.IDC_PP_HELP_LOCAL_PORT: 38, mc.IDC_PP_HELP_CONN_TYPE: 53,
                  mc.IDC_PP_HELP_DEST_IP: 68, mc.IDC_PP_HELP_DOMAIN: 69, mc.IDC_PP_HELP_DEST_PORT: 85,
                  mc.IDC_PP_HELP_BAUD: 101, mc.IDC_PP_HELP_DATA_BITS: 117, mc.IDC_PP_HELP_STOP_BITS: 132,
                  mc.IDC_PP_HELP_PARITY: 149, mc.IDC_PP_HELP_LINK_LOSS: 164, mc.IDC_PP_HELP_PACK_LEN: 181,
                  mc.IDC_PP_HELP_PACK_TIME: 198, mc.IDC_PP_HELP_CONNECT: 214, mc.IDC_PP_HELP_RETRY: 230}
PAGE_BEYOND = (mc.IDC_PP_PORT_ENABLED, mc.IDC_PP_DNS, mc.IDC_PP_DNS_LABEL, mc.IDC_PP_DNS_HOST, mc.IDC_PP_DNS_PORT,
               mc.IDC_PP_MODE_ECHO, mc.IDC_PP_SET_PORT, mc.IDC_PP_HELP_ENABLED, mc.IDC_PP_HELP_DNS,
               mc.IDC_PP_HELP_DNS_HOST, mc.IDC_PP_HELP_DNS_PORT)

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "ws2_32.dll", "iphlpapi.dll",
               "setupapi.dll", "advapi32.dll", "shell32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "version.dll",
               "uxtheme.dll", "winmm.dll", "ntdll.dll", "shlwapi.dll", "imm32.dll"}


def kind_of(c):
    cls, st = c["cls"].lower(), c["style"]
    if cls == "static":
        return "help" if st & 0x100 else "label"
    if cls == "button":
        t = st & 0xF
        if t == 7:
            return "group"
        if t == 3:
            return "check-left" if st & 0x20 else "check"
        if t in (0, 1):
            return "flat" if st & 0x8000 else "button"
    if cls == "combobox":
        return "combo" if st & 3 == 2 else "combo?"
    return {"edit": "edit", "sysipaddress32": "ip", "syslistview32": "list", "systabcontrol32": "tab"}.get(cls, cls)


# ---- dialog templates, icons and imports read from the executable (PE32+)
RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON = 3, 5, 6, 14


def direct_children(app, win=None):
    parent = app.main if win is None else win
    return [c for c in app.children(win=win) if c["parent"] == parent]


class ChineseShell(unittest.TestCase):
    """One program in zh_CN.UTF-8 (system language 0x0804), started with the
    debugger output on."""

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()
        cls.trace = os.path.join(cls.s.tmp, "modcfg_shell_trace.txt")
        cls.app = cls.s.start("modcfg", locale="zh_CN.UTF-8", debug="+debugstr", stderr_path=cls.trace)
        cls.pe = Pe(cls.s.exe("modcfg"))

    @classmethod
    def tearDownClass(cls):
        cls.app.close()

    def test_trace_lines_of_the_start_in_order(self):
        self.app.sync()
        with open(self.trace, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        lines = re.findall(r'OutputDebugStringA "([^"]*)"', text)
        ours = [line for line in lines if line.startswith(("InitInstance", "OnInitDialog"))]
        self.assertEqual(ours, ["InitInstance.\\n", "InitInstance2.\\n", "InitInstance3.\\n", "OnInitDialog.\\n"])

    def test_every_control_with_kind_text_and_place(self):
        app = self.app
        self.assertEqual(app.text(), "Lumeo网络配置工具")
        found = {c["id"]: c for c in direct_children(app) if c["id"] != -1 and c["id"] != 0xFFFF}
        self.assertEqual(set(found), set(MAIN) | set(BEYOND))
        cw, ch = app.client_size()
        sx, sy = cw / 431.0, ch / 344.0
        for cid, (kind, zh, _en, (x, y, w, h)) in MAIN.items():
            c = found[cid]
            self.assertEqual(kind_of(c), kind, "kind of %d" % cid)
            if zh is not None:
                self.assertEqual(c["text"], zh, "text of %d" % cid)
            self.assertAlmostEqual(c["x"], x * sx, delta=1.5, msg="x of %d" % cid)
            self.assertAlmostEqual(c["y"], y * sy, delta=1.5, msg="y of %d" % cid)
            self.assertAlmostEqual(c["w"], w * sx, delta=1.5, msg="width of %d" % cid)
            if kind != "combo":
                self.assertAlmostEqual(c["h"], h * sy, delta=1.5, msg="height of %d" % cid)
            self.assertEqual(c["visible"], cid not in (mc.IDC_ENABLE_PORT2, mc.IDC_TWO_PORT_TAB),
                             "visibility of %d" % cid)
        for cid, (kind, zh, _en) in BEYOND.items():
            c = found[cid]
            self.assertEqual(kind_of(c), kind, "kind of %d" % cid)
            if zh is not None:
                self.assertEqual(c["text"], zh, "text of %d" % cid)
            self.assertGreaterEqual(c["x"], cw, "%d lies beyond the right edge" % cid)
        labels = [c["text"] for c in direct_children(app) if c["id"] == -1 and c["cls"].lower() == "static"]
        self.assertEqual(labels, BEYOND_LABELS)
        # The status line's frame: a group box without text around the status line.
        frames = [c for c in direct_children(app) if c["id"] == -1 and kind_of(c) == "group"]
        self.assertEqual(len(frames), 1)
        self.assertAlmostEqual(frames[0]["y"], 318 * sy, delta=1.5)
        self.assertAlmostEqual(frames[0]["w"], 415 * sx, delta=1.5)
        # Initial states.
        for cid in MAC_BOXES:
            self.assertFalse(found[cid]["enabled"], "MAC box %d" % cid)
        self.assertEqual(app.send(EM_GETLIMITTEXT, 0, 0, ctl=mc.IDC_NAME), 20)
        self.assertEqual(app.combo(mc.IDC_ADAPTER)[0], 0)

    def test_templates_as_written(self):
        main = self.pe.dialog(mc.IDD_MAIN)
        self.assertEqual(main["rect"][2:], (431, 344))
        self.assertEqual(main["font"], (10, "宋体"))
        self.assertEqual(main["caption"], "Lumeo网络配置工具")
        st = main["style"]
        self.assertEqual((bool(st & WS_CAPTION == WS_CAPTION), bool(st & WS_SYSMENU), bool(st & WS_MINIMIZEBOX)),
                         (True, True, True))
        self.assertFalse(st & (WS_THICKFRAME | WS_MAXIMIZEBOX), "the main dialog is not resizable")
        items = {i["id"]: i for i in main["items"] if i["id"] != -1}
        for cid, (_k, zh, _en, rect) in MAIN.items():
            self.assertEqual(items[cid]["rect"], rect, "template rectangle of %d" % cid)
            if zh is not None:
                self.assertEqual(items[cid]["text"], zh)
        for cid in BEYOND:
            x, _y, w, _h = items[cid]["rect"]
            self.assertTrue(461 <= x and x + w <= 627, "%d at x %d..%d" % (cid, x, x + w))
        page = self.pe.dialog(mc.IDD_PORT_PAGE)
        self.assertEqual(page["rect"][2:], (169, 270))
        self.assertEqual(page["font"], (10, "宋体"))
        self.assertTrue(page["style"] & WS_CHILD)
        self.assertNotEqual(page["style"] & WS_CAPTION, WS_CAPTION, "pages have no caption")
        pitems = {i["id"]: i for i in page["items"] if i["id"] != -1}
        for cid, rect in PAGE.items():
            self.assertEqual(pitems[cid]["rect"], rect, "page rectangle of %d" % cid)
        for cid, y in PAGE_HELP_ROWS.items():
            self.assertEqual(pitems[cid]["rect"], (153, y, 12, 8), "page help mark %d" % cid)
            self.assertEqual(pitems[cid]["text"], "(?)")
        for cid in PAGE_BEYOND:
            self.assertGreaterEqual(pitems[cid]["rect"][0], 252, "page control %d beyond the edge" % cid)
        self.assertEqual(pitems[mc.IDC_PP_SET_PORT]["text"], "端口设置")
        user = self.pe.dialog(mc.IDD_USER_INFO)
        self.assertEqual((user["rect"][2:], user["font"], user["caption"]), ((187, 51), (10, "宋体"), "用户名密码设置"))
        uitems = {i["id"]: i for i in user["items"]}
        self.assertEqual({k: (v["text"], v["rect"]) for k, v in uitems.items()}, {
            mc.IDC_UI_NAME_LABEL: ("用户名:", (4, 12, 37, 8)), mc.IDC_UI_NAME: ("", (43, 10, 47, 14)),
            mc.IDC_UI_PASSWORD_LABEL: ("密码:", (97, 13, 35, 8)), mc.IDC_UI_PASSWORD: ("", (133, 10, 46, 14)),
            1: ("OK", (66, 28, 50, 14))})
        self.assertTrue(uitems[mc.IDC_UI_PASSWORD]["style"] & ES_PASSWORD)
        self.assertEqual(uitems[1]["style"] & 0xF, 1, "OK is the default button")
        about = self.pe.dialog(mc.IDD_ABOUT)
        self.assertEqual((about["rect"][2:], about["font"], about["caption"]), ((235, 55), (9, "宋体"), "关于网络配置工具"))
        texts = [i["text"] for i in about["items"]]
        self.assertIn("Lumeo网络配置工具 2022 版", texts)
        self.assertIn(mc.IDI_APP, texts, "the program icon")
        self.assertIn("确定", texts)
        self.assertIsNotNone(self.pe.resource(RT_GROUP_ICON, mc.IDI_APP))
        exe = self.s.winpath(self.s.exe("modcfg"))
        self.assertEqual(self.app.res_string(exe, mc.IDS_ABOUTBOX), "关于 Lumeo网络配置工具(&A)...")

    def test_module_list_columns_and_styles(self):
        app = self.app
        self.assertEqual(app.lv_columns(mc.IDC_MODULE_LIST),
                         [("设备名", 66, 2), ("设备IP", 110, 2), ("设备MAC", 140, 2), ("版本", 40, 2)])
        st = app.state(mc.IDC_MODULE_LIST)["style"]
        self.assertEqual(st & (LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
                         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS)
        ex = app.send(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0, ctl=mc.IDC_MODULE_LIST)
        self.assertEqual(ex & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT)
        self.assertEqual(app.lv_rows(mc.IDC_MODULE_LIST), [])

    def pages(self, tab):
        """Paths of a tab control's pages in tab order. Each page was put at
        the top of the sibling order in turn, so the last page comes first."""
        app = self.app
        count = len([c for c in direct_children(app, app.find(tab)) if c["cls"] == "#32770"])
        return [rig.ctl(tab, "#%d" % (count - 1 - i)) for i in range(count)]

    def test_port_pages_in_their_tabs(self):
        app = self.app
        sel, _focus, tabs = app.tabs(mc.IDC_SINGLE_PORT_TAB)
        self.assertEqual((sel, [t[0] for t in tabs]), (0, ["端口1"]))
        sel, _focus, tabs2 = app.tabs(mc.IDC_TWO_PORT_TAB)
        self.assertEqual((sel, [t[0] for t in tabs2]), (0, ["端口1", "端口2"]))
        self.assertEqual(self.pages(mc.IDC_SINGLE_PORT_TAB), [rig.ctl(mc.IDC_SINGLE_PORT_TAB, "#0")])
        self.assertEqual(self.pages(mc.IDC_TWO_PORT_TAB),
                         [rig.ctl(mc.IDC_TWO_PORT_TAB, "#1"), rig.ctl(mc.IDC_TWO_PORT_TAB, "#0")])
        for tab in (mc.IDC_SINGLE_PORT_TAB, mc.IDC_TWO_PORT_TAB):
            _s, _f, items = app.tabs(tab)
            cw, ch = app.client_size(win=app.find(tab))
            fx, fy, fw, fh = items[0][1:]
            for page in self.pages(tab):
                self.assertEqual(app.rect(page), (fx, fy + fh + 1, cw - fx - 2, ch - (fy + fh + 1) - 2), page)
        # The single-port page is shown; in the hidden two-port tab the first
        # page is the one shown.
        self.assertTrue(app.visible(rig.ctl(mc.IDC_SINGLE_PORT_TAB, "#0")))
        self.assertFalse(app.visible(mc.IDC_TWO_PORT_TAB))
        port1, port2 = self.pages(mc.IDC_TWO_PORT_TAB)
        self.assertTrue(app.state(port1)["style"] & 0x10000000)
        self.assertFalse(app.state(port2)["style"] & 0x10000000)
        # The retry row is hidden on every page; the "Port 2" page cannot
        # choose a destination kind, clear its buffer or close connections.
        for page in (rig.ctl(mc.IDC_SINGLE_PORT_TAB, "#0"), port1, port2):
            for cid in (mc.IDC_PP_RETRY_LABEL, mc.IDC_PP_HELP_RETRY, mc.IDC_PP_RETRY):
                self.assertFalse(app.state(rig.ctl(page, cid))["style"] & 0x10000000, "%s/%d hidden" % (page, cid))
            for cid in (mc.IDC_PP_CLEAR_ON_CONNECT, mc.IDC_PP_CLOSE_ON_LOSS):
                self.assertEqual(app.enabled(rig.ctl(page, cid)), page != port2, "%s/%d" % (page, cid))
            # Every page opens in TCP SERVER mode, which has no destination kind.
            self.assertFalse(app.enabled(rig.ctl(page, mc.IDC_PP_CONN_TYPE)), "%s: destination kind" % page)

    def test_about_box_from_the_system_menu(self):
        app = self.app
        # The menu opened from the keyboard: its last entry opens the About box.
        app.post(0x112, 0xF100, 0x20)   # SC_KEYMENU, space: the system menu
        app.wait_until(lambda: any(w["cls"] == "#32768" and w["visible"] for w in app.windows()), what="system menu")
        app.keydown(None, "End")
        app.keyup(None, "End")
        app.keydown(None, "Return")
        app.keyup(None, "Return")
        for how in ("menu", mc.IDM_ABOUTBOX, mc.IDM_ABOUTBOX | 0xB):
            if how != "menu":
                app.syscommand(how)   # the low four bits do not matter
            box = app.wait_box(caption="关于网络配置工具")
            self.assertEqual(box.owner, app.main)
            self.assertEqual(box.buttons, [(1, "确定")])
            kids = app.children(win=box.hwnd)
            self.assertIn("Lumeo网络配置工具 2022 版", [c["text"] for c in kids])
            self.assertTrue(any(c["cls"].lower() == "static" and c["style"] & 0x1F == 3 for c in kids), "the icon")
            box.answer("OK")
            app.no_box(0.2)

    def test_minimise_restore_and_private_message_1025(self):
        # (The icons themselves are checked in the glue tests: Wine does not
        # answer WM_GETICON across processes.)
        app = self.app
        self.assertEqual(app.send(0x401, 7, 9), 0)   # WM_USER + 1: answered with 0
        app.show("minimize")
        app.show("restore")
        self.assertTrue(app.alive())
        self.assertIsNotNone(app.sync())
        self.assertTrue(app.visible(mc.IDC_SEARCH))

    def test_version_and_imports(self):
        version, values = self.app.res_version(self.s.winpath(self.s.exe("modcfg")))
        self.assertEqual(version, "2.0.2.2")
        self.assertEqual(values.get("FileDescription"), "配置工具")
        self.assertEqual(values.get("FileVersion"), "2.0.2.2")
        imports = [d.lower() for d in self.pe.imports()]
        self.assertTrue(imports)
        self.assertEqual([d for d in imports if d not in SYSTEM_DLLS], [], "non-system imports")

    def test_number_prompt_and_enter(self):
        app = self.s.start("modcfg", locale="zh_CN.UTF-8")
        try:
            # A number field (beyond the edge, reachable with the Tab key)
            # holding text: Enter shows the framework's prompt and stays.
            app.set_text(mc.IDC_WEB_PORT, "abc")
            app.key(mc.IDC_NAME, "Return")
            box = app.wait_box()
            self.assertEqual((box.caption, box.text, [i for i, _ in box.buttons]), ("modcfg", "请输入一个正整数。", [1]))
            box.answer("OK")
            self.assertTrue(app.alive())
            app.set_text(mc.IDC_WEB_PORT, "80")
            app.key(mc.IDC_NAME, "Return")
            self.assertEqual(app.wait_exit(5), 0)
        finally:
            app.close()

    def test_escape_and_the_close_box_end_the_program(self):
        for how in ("escape", "close"):
            app = self.s.start("modcfg", locale="zh_CN.UTF-8")
            try:
                if how == "escape":
                    app.key(mc.IDC_NAME, "Escape")
                else:
                    app.syscommand(0xF060)
                self.assertEqual(app.wait_exit(5), 0, how)
            finally:
                app.close()


class EnglishShell(unittest.TestCase):
    """en_US.UTF-8 (0x0409) and zh_TW.UTF-8 (0x0404): the English texts."""

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def check(self, locale):
        app = self.s.start("modcfg", locale=locale)
        try:
            self.assertEqual(app.text(), "Net Module Configure")
            found = {c["id"]: c for c in direct_children(app)}
            for cid, (_k, _zh, en, _r) in MAIN.items():
                if en is not None:
                    self.assertEqual(found[cid]["text"], en, "%s: text of %d" % (locale, cid))
            for cid, (_k, _zh, en) in BEYOND.items():
                if en is not None:
                    self.assertEqual(found[cid]["text"], en, "%s: text of %d" % (locale, cid))
            labels = [c["text"] for c in direct_children(app) if c["id"] == -1 and c["cls"].lower() == "static"]
            self.assertEqual(labels, BEYOND_LABELS, "labels outside the table keep their Chinese")
            self.assertEqual(app.lv_columns(mc.IDC_MODULE_LIST),
                             [("Name", 66, 2), ("IP", 110, 2), ("MAC", 140, 2), ("Ver", 40, 2)])
            self.assertEqual([t[0] for t in app.tabs(mc.IDC_SINGLE_PORT_TAB)[2]], ["Port 1"])
            self.assertEqual([t[0] for t in app.tabs(mc.IDC_TWO_PORT_TAB)[2]], ["Port 1", "Port 2"])
            app.syscommand(mc.IDM_ABOUTBOX)
            box = app.wait_box(caption="关于网络配置工具")
            box.answer("OK")
            app.set_text(mc.IDC_DEVICE_TYPE, "-1")
            app.key(mc.IDC_NAME, "Return")
            box = app.wait_box()
            self.assertEqual((box.caption, box.text), ("modcfg", "Please enter a positive integer."))
            box.answer("OK")
            self.assertTrue(app.alive())
        finally:
            app.close()

    def test_english_us(self):
        self.check("en_US.UTF-8")

    def test_chinese_taiwan_is_english_too(self):
        self.check("zh_TW.UTF-8")


if __name__ == "__main__":
    rig.main()
