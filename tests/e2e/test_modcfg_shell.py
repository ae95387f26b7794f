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
import struct
import unittest

import rig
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
    1144: ("label", "适配器:", "Adapter:", (14, 9, 30, 8)),
    1043: ("combo", None, None, (47, 7, 134, 84)),
    1044: ("button", "刷新网卡", "Refresh", (184, 7, 36, 12)),
    1145: ("group", "设备列表(双击设备列表中的模块，可以获取对应设备的配置)", "Module List(Double Click to get configuration)",
           (10, 25, 212, 115)),
    1017: ("list", None, None, (13, 37, 205, 98)),
    1014: ("flat", "搜索设备", "Search", (10, 145, 212, 22)),
    1018: ("flat", "恢复出厂设置", "Reset", (10, 172, 57, 20)),
    1016: ("flat", "加载配置文件", "Load Config", (83, 172, 64, 21)),
    1015: ("flat", "保存配置文件", "Save Config", (161, 172, 61, 21)),
    1146: ("group", "基础设置", "Basic", (10, 198, 213, 118)),
    1143: ("label", "设备名：", "Name:", (14, 213, 31, 8)),
    1053: ("edit", None, None, (64, 210, 104, 14)),
    1128: ("label", "DHCP：", "DHCP：", (16, 229, 24, 8)),
    1057: ("check", "开启", "On", (64, 229, 31, 10)),
    1141: ("label", "设备IP：", "IP:", (16, 247, 32, 8)),
    1055: ("ip", None, None, (64, 242, 104, 15)),
    1139: ("label", "子网掩码：", "Mask:", (14, 265, 38, 8)),
    1066: ("ip", None, None, (64, 261, 104, 15)),
    1140: ("label", "网关：", "GateWay:", (14, 283, 32, 8)),
    1056: ("ip", None, None, (64, 280, 104, 15)),
    1130: ("label", "串口协商配置：", "Serial Nego:", (14, 302, 53, 8)),
    1063: ("check", "开启", "On", (69, 301, 47, 10)),
    1117: ("check-left", "启用端口2", "启用端口2", (239, 7, 74, 10)),
    1097: ("tab", None, None, (239, 17, 185, 271)),
    1098: ("tab", None, None, (239, 17, 185, 271)),
    1013: ("button", "配置设备参数", "Set ALL", (238, 294, 187, 23)),
    1036: ("label", "操作状态:", "Operation Status:", (13, 326, 406, 10)),
}
for _id, _y in zip((1104, 1109, 1106, 1108, 1107, 1114), (213, 229, 245, 264, 283, 301)):
    MAIN[_id] = ("help", "(?)", "(?)", (179, _y, 13, 8))
# Beyond the right edge: id -> (kind, Chinese, English).
BEYOND = {i: ("edit", None, None) for i in (1090, 1091, 1092, 1093, 1094, 1054, 1067, 1086, 1087, 1088, 1089, 1058, 1059, 1061)}
BEYOND.update({
    1142: ("label", "MAC：", "MAC："),
    1060: ("check", "开启", "开启"),
    1062: ("check", "开启", "开启"),
    1129: ("label", "用户名认证:", "User Login:"),
    1116: ("check", "启用", "On"),
    1126: ("button", "基础设置", "Set Basic"),
})
for _id in (1099, 1100, 1101, 1102, 1103, 1105, 1110, 1111, 1112, 1113, 1115):
    BEYOND[_id] = ("help", "(?)", "(?)")
BEYOND_LABELS = ["设备类型：", "设备子类型：", "设备序列号：", "硬件版本号：", "软件版本号：", "WEB端口：", "用户名：", "密码：", "固件升级："]
MAC_BOXES = (1054, 1067, 1086, 1087, 1088, 1089)

# Port page template 134: id -> rectangle (dialog units); help marks at x 153.
PAGE = {
    1147: (12, 20, 41, 8), 1086: (61, 18, 59, 67), 1148: (12, 38, 48, 8), 1082: (61, 38, 34, 8), 1083: (99, 36, 35, 12),
    1131: (12, 53, 47, 8), 1120: (61, 51, 48, 43), 1123: (12, 68, 50, 8), 1122: (12, 69, 30, 8), 1084: (61, 67, 88, 12),
    1078: (61, 68, 88, 12), 1124: (12, 85, 45, 8), 1085: (61, 83, 38, 12), 1149: (12, 101, 45, 8), 1068: (61, 99, 50, 67),
    1150: (12, 117, 46, 8), 1069: (61, 115, 50, 54), 1151: (12, 132, 48, 8), 1070: (61, 131, 50, 48),
    1152: (12, 149, 46, 8), 1071: (61, 147, 50, 54), 1132: (12, 164, 48, 8), 1072: (61, 164, 69, 8),
    1133: (12, 181, 55, 8), 1073: (68, 179, 35, 12), 1137: (104, 181, 41, 8), 1134: (12, 198, 55, 8),
    1074: (68, 196, 35, 12), 1138: (112, 197, 22, 8), 1135: (12, 214, 53, 8), 1076: (68, 214, 54, 8),
    1136: (12, 230, 52, 8), 1075: (68, 228, 35, 12),
}
PAGE_HELP_ROWS = {1099: 20, 1100: 38, 1101: 53, 1102: 68, 1114: 69, 1103: 85, 1104: 101, 1105: 117, 1106: 132,
                  1107: 149, 1108: 164, 1109: 181, 1110: 198, 1112: 214, 1111: 230}
PAGE_BEYOND = (1081, 1077, 1121, 1079, 1080, 1095, 1127, 1098, 1113, 1115, 1116)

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
        ours = [l for l in lines if l.startswith(("InitInstance", "OnInitDialog"))]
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
            self.assertEqual(c["visible"], cid not in (1117, 1098), "visibility of %d" % cid)
        for cid, (kind, zh, _en) in BEYOND.items():
            c = found[cid]
            self.assertEqual(kind_of(c), kind, "kind of %d" % cid)
            if zh is not None:
                self.assertEqual(c["text"], zh, "text of %d" % cid)
            self.assertGreaterEqual(c["x"], cw, "%d lies beyond the right edge" % cid)
        labels = [c["text"] for c in direct_children(app) if c["id"] == -1 and c["cls"].lower() == "static"]
        self.assertEqual(labels, BEYOND_LABELS)
        # The status line's frame: a group box without text around 1036.
        frames = [c for c in direct_children(app) if c["id"] == -1 and kind_of(c) == "group"]
        self.assertEqual(len(frames), 1)
        self.assertAlmostEqual(frames[0]["y"], 318 * sy, delta=1.5)
        self.assertAlmostEqual(frames[0]["w"], 415 * sx, delta=1.5)
        # Initial states.
        for cid in MAC_BOXES:
            self.assertFalse(found[cid]["enabled"], "MAC box %d" % cid)
        self.assertEqual(app.send(EM_GETLIMITTEXT, 0, 0, ctl=1053), 20)
        self.assertEqual(app.combo(1043)[0], 0)

    def test_templates_as_written(self):
        main = self.pe.dialog(102)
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
        page = self.pe.dialog(134)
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
        self.assertEqual(pitems[1127]["text"], "端口设置")
        user = self.pe.dialog(136)
        self.assertEqual((user["rect"][2:], user["font"], user["caption"]), ((187, 51), (10, "宋体"), "用户名密码设置"))
        uitems = {i["id"]: i for i in user["items"]}
        self.assertEqual({k: (v["text"], v["rect"]) for k, v in uitems.items()}, {
            1129: ("用户名:", (4, 12, 37, 8)), 1059: ("", (43, 10, 47, 14)), 1153: ("密码:", (97, 13, 35, 8)),
            1061: ("", (133, 10, 46, 14)), 1: ("OK", (66, 28, 50, 14))})
        self.assertTrue(uitems[1061]["style"] & ES_PASSWORD)
        self.assertEqual(uitems[1]["style"] & 0xF, 1, "OK is the default button")
        about = self.pe.dialog(100)
        self.assertEqual((about["rect"][2:], about["font"], about["caption"]), ((235, 55), (9, "宋体"), "关于网络配置工具"))
        texts = [i["text"] for i in about["items"]]
        self.assertIn("Lumeo网络配置工具 2022 版", texts)
        self.assertIn(128, texts, "the program icon")
        self.assertIn("确定", texts)
        self.assertIsNotNone(self.pe.resource(RT_GROUP_ICON, 128))
        exe = self.s.winpath(self.s.exe("modcfg"))
        self.assertEqual(self.app.drv("resstring", exe, 101)[0], rig._enc("关于 Lumeo网络配置工具(&A)..."))

    def test_module_list_columns_and_styles(self):
        app = self.app
        self.assertEqual(app.lv_columns(1017), [("设备名", 66, 2), ("设备IP", 110, 2), ("设备MAC", 140, 2), ("版本", 40, 2)])
        st = app.state(1017)["style"]
        self.assertEqual(st & (LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS), LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS)
        ex = app.send(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0, ctl=1017)
        self.assertEqual(ex & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT)
        self.assertEqual(app.lv_rows(1017), [])

    def pages(self, tab):
        """Paths of a tab control's pages in tab order. Each page was put at
        the top of the sibling order in turn, so the last page comes first."""
        app = self.app
        count = len([c for c in direct_children(app, app.find(tab)) if c["cls"] == "#32770"])
        return ["%d/#%d" % (tab, count - 1 - i) for i in range(count)]

    def test_port_pages_in_their_tabs(self):
        app = self.app
        sel, _focus, tabs = app.tabs(1097)
        self.assertEqual((sel, [t[0] for t in tabs]), (0, ["端口1"]))
        sel, _focus, tabs2 = app.tabs(1098)
        self.assertEqual((sel, [t[0] for t in tabs2]), (0, ["端口1", "端口2"]))
        self.assertEqual(self.pages(1097), ["1097/#0"])
        self.assertEqual(self.pages(1098), ["1098/#1", "1098/#0"])
        for tab in (1097, 1098):
            _s, _f, items = app.tabs(tab)
            cw, ch = app.client_size(win=app.find(tab))
            fx, fy, fw, fh = items[0][1:]
            for page in self.pages(tab):
                self.assertEqual(app.rect(page), (fx, fy + fh + 1, cw - fx - 2, ch - (fy + fh + 1) - 2), page)
        # The single-port page is shown; in the hidden two-port tab the first
        # page is the one shown.
        self.assertTrue(app.visible("1097/#0"))
        self.assertFalse(app.visible(1098))
        port1, port2 = self.pages(1098)
        self.assertTrue(app.state(port1)["style"] & 0x10000000)
        self.assertFalse(app.state(port2)["style"] & 0x10000000)
        # The retry row is hidden on every page; the "Port 2" page cannot
        # choose a destination kind, clear its buffer or close connections.
        for page in ("1097/#0", port1, port2):
            for cid in (1136, 1111, 1075):
                self.assertFalse(app.state(page + "/%d" % cid)["style"] & 0x10000000, "%s/%d hidden" % (page, cid))
            for cid in (1076, 1072):
                self.assertEqual(app.enabled(page + "/%d" % cid), page != port2, "%s/%d" % (page, cid))
            # Every page opens in TCP SERVER mode, which has no destination kind.
            self.assertFalse(app.enabled(page + "/1120"), "%s/1120" % page)

    def test_about_box_from_the_system_menu(self):
        app = self.app
        # The menu opened from the keyboard: its last entry opens the About box.
        app.post(0x112, 0xF100, 0x20)   # SC_KEYMENU, space: the system menu
        app.wait_until(lambda: any(w["cls"] == "#32768" and w["visible"] for w in app.windows()), what="system menu")
        app.keydown(None, "End")
        app.keyup(None, "End")
        app.keydown(None, "Return")
        app.keyup(None, "Return")
        for how in ("menu", 16, 0x1B):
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
        self.assertTrue(app.visible(1014))

    def test_version_and_imports(self):
        version = self.app.drv("resversion", self.s.winpath(self.s.exe("modcfg")))
        self.assertEqual(version[0], "2.0.2.2")
        values = dict(rig._record(v) for v in version[1:])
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
            app.set_text(1058, "abc")
            app.key(1053, "Return")
            box = app.wait_box()
            self.assertEqual((box.caption, box.text, [i for i, _ in box.buttons]), ("modcfg", "请输入一个正整数。", [1]))
            box.answer("OK")
            self.assertTrue(app.alive())
            app.set_text(1058, "80")
            app.key(1053, "Return")
            self.assertEqual(app.wait_exit(5), 0)
        finally:
            app.close()

    def test_escape_and_the_close_box_end_the_program(self):
        for how in ("escape", "close"):
            app = self.s.start("modcfg", locale="zh_CN.UTF-8")
            try:
                if how == "escape":
                    app.key(1053, "Escape")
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
            self.assertEqual(app.lv_columns(1017), [("Name", 66, 2), ("IP", 110, 2), ("MAC", 140, 2), ("Ver", 40, 2)])
            self.assertEqual([t[0] for t in app.tabs(1097)[2]], ["Port 1"])
            self.assertEqual([t[0] for t in app.tabs(1098)[2]], ["Port 1", "Port 2"])
            app.syscommand(16)
            box = app.wait_box(caption="关于网络配置工具")
            box.answer("OK")
            app.set_text(1090, "-1")
            app.key(1053, "Return")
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
