#!/usr/bin/env python3
"""linkbench main window: every control with its kind and caption, the menu
and version resources, the simple handlers of the window, the exit path, the
About dialog, the Ping launch and the layout at several client sizes."""
import os
import struct
import subprocess
import unittest

import rig
import lb_ids as lb
from pe import Pe

RT_DIALOG, RT_MENU, RT_GROUP_ICON = 5, 4, 14
WS_POPUP, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x80000000, 0xC00000, 0x80000, 0x40000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX, DS_CENTER = 0x20000, 0x10000, 0x800
CBS_SORT = 0x100

# Window styles read back from the controls.
BS_TYPEMASK = 0xF
ES_MULTILINE, ES_READONLY, ES_NUMBER = 0x4, 0x800, 0x2000
WS_VSCROLL = 0x200000
SS_TYPEMASK, SS_CENTER, SS_RIGHT, SS_SUNKEN = 0x1F, 0x1, 0x2, 0x1000
BS_MULTILINE = 0x2000
CBS_TYPEMASK, CBS_DROPDOWNLIST = 0x3, 0x3

# id: (kind, caption, template rectangle in dialog units)
CONTROLS = {
    lb.IDC_SERIAL_GROUP: ("group", "串口调试设置", (4, 4, 247, 57)),
    lb.IDC_LBL_PORT: ("label", "串口号", (11, 16, 25, 8)),
    lb.IDC_PORT_LIST: ("list", None, (38, 14, 151, 52)),
    lb.IDC_SCAN: ("button", "扫描", (193, 14, 49, 20)),
    lb.IDC_LBL_DATABITS: ("label", "数据位", (11, 32, 25, 8)),
    lb.IDC_DATABITS: ("list", None, (38, 29, 59, 65)),
    lb.IDC_LBL_STOPBITS: ("label", "停止位", (101, 32, 25, 8)),
    lb.IDC_STOPBITS: ("list", None, (130, 29, 59, 62)),
    lb.IDC_OPEN_PORT: ("button-multiline", "打开", (193, 37, 49, 20)),
    lb.IDC_LBL_BAUD: ("label", "波特率", (11, 48, 25, 8)),
    lb.IDC_BAUD: ("list", None, (38, 44, 59, 73)),
    lb.IDC_LBL_PARITY: ("label", "校验位", (101, 48, 25, 8)),
    lb.IDC_PARITY: ("list", None, (130, 44, 59, 58)),
    lb.IDC_SERIAL_STATUS: ("sunken", "串口状态：未打开", (4, 65, 179, 15)),
    lb.IDC_NET_GROUP: ("group", "网络调试设置", (269, 4, 268, 57)),
    lb.IDC_LBL_ADAPTER: ("label", "适配器", (279, 16, 22, 8)),
    lb.IDC_ADAPTER_LIST: ("list", None, (316, 14, 151, 67)),
    lb.IDC_REFRESH: ("button", "刷新", (488, 14, 49, 20)),
    lb.IDC_LBL_PROTOCOL: ("label", "协议类型", (279, 32, 31, 8)),
    lb.IDC_PROTOCOL: ("list", None, (316, 29, 69, 57)),
    lb.IDC_LBL_LOCALPORT: ("label", "本地端口", (397, 32, 30, 8)),
    lb.IDC_LOCAL_PORT: ("edit", None, (432, 29, 45, 12)),
    lb.IDC_LOCAL_PORT_BOX: ("check", "", (480, 30, 8, 10)),
    lb.IDC_SESSION: ("button", None, (488, 37, 49, 20)),
    lb.IDC_LBL_TARGETIP: ("label", "目标IP", (279, 48, 23, 8)),
    lb.IDC_TARGET_IP: ("ip", None, (316, 44, 69, 12)),
    lb.IDC_LBL_TARGETPORT: ("label", "目标端口", (397, 48, 30, 8)),
    lb.IDC_TARGET_PORT: ("edit", None, (431, 44, 47, 12)),
    lb.IDC_ADAPTER_INFO: ("sunken-centred", None, (187, 65, 172, 15)),
    lb.IDC_NET_STATUS: ("sunken", "网络状态：未连接", (363, 65, 132, 15)),
    lb.IDC_PING: ("radio", "Ping设备", (497, 68, 42, 10)),
}
for s_id, n_id, kind, s_cap, n_cap, s_rect, n_rect in (
    (lb.IDC_S_RX_FRAME, lb.IDC_N_RX_FRAME, "group", "", "", (4, 79, 266, 171), (276, 79, 266, 171)),
    (lb.IDC_S_RX_TITLE, lb.IDC_N_RX_TITLE, "label", "串口接收区", "网络接收区", (8, 88, 40, 8), (280, 88, 40, 8)),
    (lb.IDC_S_RX_HEX, lb.IDC_N_RX_HEX, "check", "16进制", "16进制", (177, 86, 36, 10), (448, 86, 36, 10)),
    (lb.IDC_S_RX_SAVE, lb.IDC_N_RX_SAVE, "check", "保存至文件", "保存至文件", (217, 86, 49, 10), (488, 86, 49, 10)),
    (lb.IDC_S_RX_AREA, lb.IDC_N_RX_AREA, "display", None, None, (4, 97, 266, 132), (276, 97, 266, 132)),
    (lb.IDC_S_RX_STOP, lb.IDC_N_RX_STOP, "check", "停止显示", "停止显示", (14, 235, 43, 10), (280, 235, 43, 10)),
    (lb.IDC_S_RX_CLEAR, lb.IDC_N_RX_CLEAR, "button", "清空显示", "清空显示", (219, 233, 44, 12), (493, 233, 44, 12)),
    (lb.IDC_S_TX_FRAME, lb.IDC_N_TX_FRAME, "group", "", "", (4, 250, 266, 104), (276, 250, 266, 104)),
    (lb.IDC_S_TX_TITLE, lb.IDC_N_TX_TITLE, "label", "串口发送区", "网络发送区", (8, 259, 40, 8), (279, 259, 40, 8)),
    (lb.IDC_S_TX_HEX, lb.IDC_N_TX_HEX, "check", "16进制", "16进制", (177, 257, 36, 10), (448, 257, 33, 10)),
    (lb.IDC_S_TX_FILE, lb.IDC_N_TX_FILE, "check", "发送文件", "发送文件", (217, 257, 42, 10), (488, 257, 42, 10)),
    (lb.IDC_S_TX_AREA, lb.IDC_N_TX_AREA, "sendarea", None, None, (4, 271, 266, 64), (276, 271, 266, 64)),
    (lb.IDC_S_TX_NEWLINE, lb.IDC_N_TX_NEWLINE, "check", "发送新行", "发送新行", (6, 340, 43, 10), (282, 340, 43, 10)),
    (lb.IDC_S_TX_LOOP, lb.IDC_N_TX_LOOP, "check", "循环发送", "循环发送", (51, 340, 38, 10), (327, 340, 40, 10)),
    (lb.IDC_S_LBL_INTERVAL, lb.IDC_N_LBL_INTERVAL, "label", "间隔", "间隔", (94, 342, 16, 8), (370, 342, 19, 8)),
    (lb.IDC_S_INTERVAL, lb.IDC_N_INTERVAL, "digits", None, None, (112, 339, 28, 12), (392, 339, 28, 12)),
    (lb.IDC_S_LBL_MS, lb.IDC_N_LBL_MS, "label", "ms", "ms", (143, 341, 10, 10), (422, 341, 10, 10)),
    (lb.IDC_S_TX_CLEAR, lb.IDC_N_TX_CLEAR, "button", "清空显示", "清空显示", (170, 339, 44, 12), (447, 339, 44, 12)),
    (lb.IDC_S_SEND, lb.IDC_N_SEND, "button", "发送", "发送", (219, 339, 44, 12), (496, 339, 44, 12)),
    (lb.IDC_S_LBL_SENT, lb.IDC_N_LBL_SENT, "label", "发送:", "发送:", (22, 360, 23, 9), (299, 360, 23, 9)),
    (lb.IDC_S_SENT, lb.IDC_N_SENT, "counter", "0", "0", (47, 359, 43, 10), (325, 359, 43, 10)),
    (lb.IDC_S_LBL_RECV, lb.IDC_N_LBL_RECV, "label", "接收:", "接收:", (107, 360, 23, 9), (384, 360, 23, 9)),
    (lb.IDC_S_RECV, lb.IDC_N_RECV, "counter", "0", "0", (133, 359, 43, 10), (411, 359, 43, 10)),
    (lb.IDC_S_RESET, lb.IDC_N_RESET, "button", "清除", "清除", (193, 358, 24, 11), (487, 358, 24, 11)),
):
    CONTROLS[s_id] = (kind, s_cap, s_rect)
    CONTROLS[n_id] = (kind, n_cap, n_rect)


# Controls whose size the layout sets (the others keep their template size).
SIZED_BY_LAYOUT = {lb.IDC_SERIAL_STATUS, lb.IDC_ADAPTER_INFO, lb.IDC_NET_STATUS, lb.IDC_PING,
                   lb.IDC_S_RX_FRAME, lb.IDC_N_RX_FRAME, lb.IDC_S_TX_FRAME, lb.IDC_N_TX_FRAME,
                   lb.IDC_S_RX_AREA, lb.IDC_N_RX_AREA, lb.IDC_S_TX_AREA, lb.IDC_N_TX_AREA}


def kind_of(c):
    cls, st = c["cls"].lower(), c["style"]
    if cls == "button":
        t = st & BS_TYPEMASK
        if t == 7:
            return "group"
        if t == 3:
            return "check"
        if t == 9:
            return "radio"
        if t in (0, 1):
            return "button-multiline" if st & BS_MULTILINE else "button"
    if cls == "static":
        t = st & SS_TYPEMASK
        if st & SS_SUNKEN:
            return {0: "sunken", SS_CENTER: "sunken-centred", SS_RIGHT: "counter"}.get(t, "static?")
        return "label" if t == 0 else "static?"
    if cls == "combobox":
        return "list" if (st & CBS_TYPEMASK) == CBS_DROPDOWNLIST else "combo?"
    if cls == "edit":
        if st & ES_MULTILINE and st & WS_VSCROLL:
            return "display" if st & ES_READONLY else "sendarea"
        if st & ES_NUMBER:
            return "digits"
        return "edit"
    if cls == "sysipaddress32":
        return "ip"
    return cls


# ---- an independent implementation of the window layout (design units 547 x 373)
def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def expected_layout(sx, sy, cw, ch):
    """Returns {id: (x, y, w or None, h or None)} in pixels."""
    W = int(f32(f32(max(cw, 915)) / sx))
    H = int(f32(f32(max(ch, 300)) / sy))
    P = int((W - 12) / 2)
    G = H - 170
    R, S = int(0.7 * G), int(0.3 * G)

    def px(u):
        return int(f32(sx * u))

    def py(u):
        return int(f32(sy * u))

    out = {}

    def moved(i, x, y):
        out[i] = (px(x), py(y), None, None)

    def sized(i, x, y, w, h):
        out[i] = (px(x), py(y), px(w), py(h))

    a, b, k = 4, 65, f32(W - 57)
    out[lb.IDC_SERIAL_STATUS] = (px(a), py(b), int(sx * (0.36 * k)), py(15))
    out[lb.IDC_ADAPTER_INFO] = (int(sx * (a + 0.36 * k + 2)), py(b), int(sx * (0.34 * k)), py(15))
    out[lb.IDC_NET_STATUS] = (int(sx * (a + 0.7 * k + 4)), py(b), int(sx * (0.3 * k)), py(15))
    sized(lb.IDC_PING, W - a - 42, b + 3, 42, 10)
    a, b = 4, 4
    for i, dx, dy in ((lb.IDC_SERIAL_GROUP, 0, 0), (lb.IDC_LBL_PORT, 7, 12), (lb.IDC_LBL_DATABITS, 7, 28),
                      (lb.IDC_LBL_STOPBITS, 97, 28), (lb.IDC_LBL_BAUD, 7, 44), (lb.IDC_LBL_PARITY, 97, 44),
                      (lb.IDC_PORT_LIST, 34, 10), (lb.IDC_DATABITS, 34, 25), (lb.IDC_BAUD, 34, 41),
                      (lb.IDC_STOPBITS, 126, 25), (lb.IDC_PARITY, 126, 41),
                      (lb.IDC_OPEN_PORT, 189, 33), (lb.IDC_SCAN, 189, 11)):
        moved(i, a + dx, b + dy)
    a = W - 272
    for i, dx, dy in ((lb.IDC_NET_GROUP, 0, 0), (lb.IDC_LBL_ADAPTER, 11, 12), (lb.IDC_LBL_PROTOCOL, 2, 28),
                      (lb.IDC_LBL_LOCALPORT, 108, 28), (lb.IDC_LBL_TARGETIP, 10, 44),
                      (lb.IDC_LBL_TARGETPORT, 108, 44), (lb.IDC_ADAPTER_LIST, 36, 10), (lb.IDC_PROTOCOL, 36, 25),
                      (lb.IDC_TARGET_IP, 36, 41), (lb.IDC_LOCAL_PORT, 140, 25), (lb.IDC_LOCAL_PORT_BOX, 188, 26),
                      (lb.IDC_TARGET_PORT, 140, 41), (lb.IDC_REFRESH, 200, 10), (lb.IDC_SESSION, 200, 33)):
        moved(i, a + dx, b + dy)
    for a, ids in ((4, (lb.IDC_S_RX_FRAME, lb.IDC_S_RX_TITLE, lb.IDC_S_RX_AREA, lb.IDC_S_RX_HEX, lb.IDC_S_RX_SAVE,
                        lb.IDC_S_RX_STOP, lb.IDC_S_RX_CLEAR)),
                   (P + 10, (lb.IDC_N_RX_FRAME, lb.IDC_N_RX_TITLE, lb.IDC_N_RX_AREA, lb.IDC_N_RX_HEX, lb.IDC_N_RX_SAVE,
                             lb.IDC_N_RX_STOP, lb.IDC_N_RX_CLEAR))):
        b, c, d = 79, P, R
        sized(ids[0], a, b, c, d + 39)
        moved(ids[1], a + 4, b + 7)
        sized(ids[2], a, b + 18, c, d)
        moved(ids[3], a + c - 93, b + 7)
        moved(ids[4], a + c - 53, b + 7)
        moved(ids[5], a + 2, b + d + 24)
        moved(ids[6], a + c - 51, b + d + 24)
    for a, ids in ((4, (lb.IDC_S_TX_FRAME, lb.IDC_S_TX_TITLE, lb.IDC_S_TX_AREA, lb.IDC_S_TX_HEX, lb.IDC_S_TX_FILE,
                        lb.IDC_S_TX_NEWLINE, lb.IDC_S_TX_LOOP, lb.IDC_S_LBL_INTERVAL, lb.IDC_S_INTERVAL,
                        lb.IDC_S_LBL_MS, lb.IDC_S_TX_CLEAR, lb.IDC_S_SEND, lb.IDC_S_LBL_SENT, lb.IDC_S_SENT,
                        lb.IDC_S_LBL_RECV, lb.IDC_S_RECV, lb.IDC_S_RESET)),
                   (P + 10, (lb.IDC_N_TX_FRAME, lb.IDC_N_TX_TITLE, lb.IDC_N_TX_AREA, lb.IDC_N_TX_HEX, lb.IDC_N_TX_FILE,
                             lb.IDC_N_TX_NEWLINE, lb.IDC_N_TX_LOOP, lb.IDC_N_LBL_INTERVAL, lb.IDC_N_INTERVAL,
                             lb.IDC_N_LBL_MS, lb.IDC_N_TX_CLEAR, lb.IDC_N_SEND, lb.IDC_N_LBL_SENT, lb.IDC_N_SENT,
                             lb.IDC_N_LBL_RECV, lb.IDC_N_RECV, lb.IDC_N_RESET))):
        b, c, d = R + 118, P, S
        sized(ids[0], a, b, c, d + 39)
        moved(ids[1], a + 4, b + 7)
        sized(ids[2], a, b + 18, c, d)
        for i, x, y in ((ids[3], a + c - 93, b + 7), (ids[4], a + c - 53, b + 7), (ids[5], a + 2, b + d + 24),
                        (ids[6], a + 47, b + d + 24), (ids[7], a + 91, b + d + 24), (ids[8], a + 111, b + d + 22),
                        (ids[9], a + 141, b + d + 24), (ids[10], a + c - 100, b + d + 24),
                        (ids[11], a + c - 51, b + d + 24),
                        (ids[12], a + 13, b + d + 44), (ids[13], a + 33, b + d + 43), (ids[14], a + 107, b + d + 44),
                        (ids[15], a + 129, b + d + 43), (ids[16], a + 189, b + d + 42)):
            moved(i, x, y)
    return out


class ShellTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()
        cls.app = cls.s.start("linkbench", locale="zh_CN.UTF-8")
        cls.start_client = cls.app.client_size()

    @classmethod
    def tearDownClass(cls):
        cls.app.close()

    def controls(self):
        # Direct children of the main window (the address control's own edits excluded).
        return {c["id"]: c for c in self.app.children() if c["parent"] == self.app.main}

    def test_every_control_with_kind_caption_and_size(self):
        found = self.controls()
        self.assertEqual(set(found), set(CONTROLS), "control IDs")
        self.assertEqual(len(found), 79)
        cw, ch = self.start_client
        sx, sy = f32(f32(cw) / 547.0), f32(f32(ch) / 373.0)
        for cid, (kind, caption, rect) in CONTROLS.items():
            c = found[cid]
            self.assertEqual(kind_of(c), kind, "kind of %d" % cid)
            if caption is not None:
                self.assertEqual(c["text"], caption, "caption of %d" % cid)
            # Moved controls keep their template size (dialog units to pixels
            # round, the layout factors truncate: allow one pixel).
            if kind != "list" and cid not in SIZED_BY_LAYOUT:
                self.assertAlmostEqual(c["w"], sx * rect[2], delta=1.5, msg="width of %d" % cid)
                self.assertAlmostEqual(c["h"], sy * rect[3], delta=1.5, msg="height of %d" % cid)
        self.assertEqual(self.app.text(), "串口网络调试助手")

    def test_chinese_texts_render_as_glyphs(self):
        # The six characters of the serial group's title are drawn as six
        # different glyphs (a missing font would draw six equal boxes or '?').
        # A window that is still being painted shows fewer glyphs, so the
        # screen is looked at again for a while before the check is made.
        def distinct():
            glyphs, runs = self.title_glyphs()
            return (glyphs, runs) if len(glyphs) >= 4 and len(set(glyphs)) > len(glyphs) // 2 else None

        glyphs, runs = self.app.wait_until(distinct, timeout=3, fail=False) or self.title_glyphs()
        self.assertGreaterEqual(len(glyphs), 4, "glyph runs %r" % runs)
        self.assertGreater(len(set(glyphs)), len(glyphs) // 2, "the title's glyphs look alike (missing font?)")

    def title_glyphs(self):
        """The serial group title's glyphs on the screen now, as pixel runs
        between blank columns, and the column runs they were cut from."""
        shot = self.app.screenshot(os.path.join(self.s.tmp, "shell.png"))
        x, y, w, h = self.app.rect(lb.IDC_SERIAL_GROUP)
        cx, cy = self.app.origin()
        crop = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, 14, cx + x + 4, cy + y),
                               "-colorspace", "Gray", "-depth", "8", "gray:-"],
                              stdout=subprocess.PIPE, check=True).stdout
        rows = [crop[i * w:(i + 1) * w] for i in range(len(crop) // w)]
        dark_cols = [any(r[c] < 100 for r in rows) for c in range(w)]
        # Split the dark columns into runs: the glyphs of the title.
        runs, start = [], None
        for c, d in enumerate(dark_cols + [False]):
            if d and start is None:
                start = c
            if not d and start is not None:
                runs.append((start, c))
                start = None
        return [b"".join(r[a:b] for r in rows) for a, b in runs if b - a >= 4], runs

    def test_menu_and_version_resources(self):
        exe = self.s.winpath(self.s.exe("linkbench"))
        menu = self.app.res_menu(exe, lb.IDR_MAINMENU)
        self.assertEqual(menu, [
            (0, "文件", 0), (1, "退出", lb.IDM_EXIT), (0, "工具", 0), (1, "Ping设备", lb.IDM_PING),
            (1, "接收设置...", lb.IDM_RECEIVE_SETTINGS), (1, "命令列表...", lb.IDM_COMMAND_LIST),
            (1, "发送设置...", lb.IDM_SEND_SETTINGS), (1, "自动应答...", lb.IDM_AUTO_REPLY),
            (1, "串口设置...", lb.IDM_SERIAL_LINES), (0, "帮助", 0), (1, "关于...", lb.IDM_ABOUT)])
        version, _ = self.app.res_version(exe)
        self.assertEqual(version, "1.1.0.0")

    def test_templates_as_written(self):
        # The window's and the dialogs' own sizes and fonts set the factors
        # that every pixel check above is scaled by, so they are read from
        # the program's templates themselves.
        pe = Pe(self.s.exe("linkbench"))
        main = pe.dialog(lb.IDD_MAIN)
        self.assertEqual((main["rect"], main["font"], main["caption"]), ((0, 0, 547, 373), (10, "宋体"), "串口网络调试助手"))
        want = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER
        self.assertEqual(main["style"] & want, want, "style %#x" % main["style"])
        raw = pe.resource(RT_DIALOG, lb.IDD_MAIN)
        self.assertEqual(struct.unpack_from("<HH", raw, 26), (0xFFFF, lb.IDR_MAINMENU), "the window's menu")
        self.assertIsNotNone(pe.resource(RT_MENU, lb.IDR_MAINMENU))
        self.assertIsNotNone(pe.resource(RT_GROUP_ICON, lb.IDI_APP), "the program icon")
        items = {i["id"]: i for i in main["items"]}
        self.assertEqual(set(items), set(CONTROLS))
        for cid, (kind, caption, rect) in CONTROLS.items():
            self.assertEqual(items[cid]["rect"], rect, "template rectangle of %d" % cid)
            if caption is not None:
                self.assertEqual(items[cid]["text"], caption, "template caption of %d" % cid)
            if kind == "list":
                self.assertFalse(items[cid]["style"] & CBS_SORT, "list %d keeps its entries' order" % cid)
        self.assertEqual(items[lb.IDC_ADAPTER_INFO]["text"], "IP:192.168.1.1 MAC：12:34:56:78:9A:BC")
        self.assertEqual(items[lb.IDC_SESSION]["text"], "创建")

        about = pe.dialog(lb.IDD_ABOUT)
        self.assertEqual((about["rect"][2:], about["font"], about["caption"]), ((184, 50), (11, "宋体"), "关于"))
        self.assertEqual(len(about["items"]), 2, "two lines and nothing else")
        for item in about["items"]:
            self.assertIn(item["cls"], (0x82, "Static"), "no buttons: %r" % item)
        self.assertTrue(about["items"][0]["text"].startswith("串口网络调试助手"), about["items"][0])
        self.assertIn("V1.1.0.0", about["items"][0]["text"])

        ping = pe.dialog(lb.IDD_PING)
        self.assertEqual((ping["rect"][2:], ping["font"], ping["caption"]), ((315, 198), (10, "宋体"), "Ping工具"))
        self.assertEqual(ping["style"] & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU)
        self.assertEqual(sorted((i["id"], i["text"], i["rect"]) for i in ping["items"]), sorted([
            (-1, "IP地址", (18, 19, 27, 9)), (lb.IDC_PING_ADDRESS, "", (48, 17, 100, 15)),
            (lb.IDC_PING_START, "Ping", (174, 16, 50, 18)),
            (lb.IDC_PING_EXIT, "退出", (241, 16, 50, 18)), (lb.IDC_PING_OUTPUT, "", (7, 43, 301, 148))]))

    def test_simple_handlers(self):
        app = self.app

        def port_state():
            return app.text(lb.IDC_LOCAL_PORT), app.enabled(lb.IDC_LOCAL_PORT), app.checked(lb.IDC_LOCAL_PORT_BOX)

        # Fixed local port box (usable outside the TCP server mode): off shows
        # "随机" and disables the field; on gives 8801, not the port typed before.
        app.select(lb.IDC_PROTOCOL, 2)
        self.assertEqual(port_state(), ("随机", False, 0))
        app.click(lb.IDC_LOCAL_PORT_BOX)
        self.assertEqual(port_state(), ("8801", True, 1))
        app.set_text(lb.IDC_LOCAL_PORT, "9000")
        app.click(lb.IDC_LOCAL_PORT_BOX)
        self.assertEqual(port_state(), ("随机", False, 0))
        app.click(lb.IDC_LOCAL_PORT_BOX)
        self.assertEqual(port_state(), ("8801", True, 1))
        app.select(lb.IDC_PROTOCOL, 1)
        # Stop display boxes disable the hex box, the clear button and the save box of their pane.
        for stop, others in ((lb.IDC_S_RX_STOP, (lb.IDC_S_RX_HEX, lb.IDC_S_RX_CLEAR, lb.IDC_S_RX_SAVE)),
                             (lb.IDC_N_RX_STOP, (lb.IDC_N_RX_HEX, lb.IDC_N_RX_CLEAR, lb.IDC_N_RX_SAVE))):
            app.click(stop)
            self.assertEqual([app.enabled(i) for i in others], [False] * 3)
            app.click(stop)
            self.assertEqual([app.enabled(i) for i in others], [True] * 3)
        # Loop boxes set the send button captions.
        for loop, button in ((lb.IDC_S_TX_LOOP, lb.IDC_S_SEND), (lb.IDC_N_TX_LOOP, lb.IDC_N_SEND)):
            app.click(loop)
            self.assertEqual(app.text(button), "开始发送")
            app.click(loop)
            self.assertEqual(app.text(button), "发送")
        # The four clear buttons empty their areas.
        for button, area in ((lb.IDC_S_TX_CLEAR, lb.IDC_S_TX_AREA), (lb.IDC_N_TX_CLEAR, lb.IDC_N_TX_AREA),
                             (lb.IDC_S_RX_CLEAR, lb.IDC_S_RX_AREA), (lb.IDC_N_RX_CLEAR, lb.IDC_N_RX_AREA)):
            app.set_text(area, "abc")
            app.click(button)
            self.assertEqual(app.text(area), "", "area %d" % area)
        # Counters start at 0 and "清除" resets both of its pane.
        for reset, counters in ((lb.IDC_S_RESET, (lb.IDC_S_SENT, lb.IDC_S_RECV)),
                                (lb.IDC_N_RESET, (lb.IDC_N_SENT, lb.IDC_N_RECV))):
            self.assertEqual([app.text(c) for c in counters], ["0", "0"])
            for c in counters:
                app.set_text(c, "12")
            app.click(reset)
            self.assertEqual([app.text(c) for c in counters], ["0", "0"])

    def test_about_and_ping_launch(self):
        app = self.app
        app.menu(lb.IDM_ABOUT)
        about = app.wait_box(caption="关于")
        self.assertEqual(about.owner, app.main)
        self.assertEqual(about.buttons, [])
        texts = [c["text"] for c in app.children(win=about.hwnd)]
        self.assertTrue(any("V1.1.0.0" in t for t in texts), texts)
        app.post(0x111, 1, 0, win=about.hwnd)   # other commands are ignored
        app.sync(win=about.hwnd)
        self.assertTrue(any(b.hwnd == about.hwnd for b in app.boxes()))
        about.answer(2)
        # Enter in the main window (IDOK: it has no default button) does nothing.
        app.post(0x111, 1, 0)
        app.sync()
        self.assertEqual(app.boxes(), [])
        self.assertEqual(app.text(lb.IDC_SERIAL_STATUS), "串口状态：未打开")
        # Menu "Ping设备": the Ping box is checked while the dialog is open, cleared after.
        app.menu(lb.IDM_PING)
        ping = app.wait_box(caption="Ping工具")
        self.assertEqual(app.checked(lb.IDC_PING), 1)
        app.post(0x111, 2, 0, win=ping.hwnd)
        app.wait_until(lambda: not app.boxes(), what="Ping dialog closed")
        app.sync()
        self.assertEqual((app.checked(lb.IDC_PING), app.enabled(lb.IDC_PING)), (0, True))
        # The radio button itself launches it too, here with the target
        # address field empty: the tool gets the address 0.
        app.ip_clear(lb.IDC_TARGET_IP)
        app.click(lb.IDC_PING)
        ping = app.wait_box(caption="Ping工具")
        self.assertEqual(ping.owner, app.main)
        self.assertEqual(app.ip_get(lb.IDC_PING_ADDRESS, win=ping.hwnd), "0.0.0.0")
        app.post(0x111, 2, 0, win=ping.hwnd)
        app.wait_until(lambda: not app.boxes(), what="Ping dialog closed")
        app.sync()
        self.assertEqual(app.checked(lb.IDC_PING), 0)

    def test_layout_at_start_and_after_resizing(self):
        app = self.app
        cw0, ch0 = self.start_client
        sx, sy = f32(f32(cw0) / 547.0), f32(f32(ch0) / 373.0)

        def check(label):
            cw, ch = app.client_size()
            exp = expected_layout(sx, sy, cw, ch)
            got = {c["id"]: c for c in app.children() if c["parent"] == app.main}
            for cid, (x, y, w, h) in exp.items():
                c = got[cid]
                self.assertEqual((c["x"], c["y"]), (x, y), "%s: place of %d" % (label, cid))
                if w is not None:
                    self.assertEqual((c["w"], c["h"]), (max(w, 0), max(h, 0)), "%s: size of %d" % (label, cid))

        check("start")
        for size in ((1200, 800), (1500, 950), (800, 250), (914, 299), (1000, 700)):
            app.resize_client(*size)
            check("client %r" % (size,))
        app.show("minimize")
        app.show("restore")
        check("after minimise and restore")
        app.resize_client(cw0, ch0)
        check("back at the start size")

    def test_exit_path(self):
        s = rig.Session.get()
        app = s.start("linkbench")
        try:
            # Esc, the close box and "退出" each ask; No leaves everything as it was.
            for how in ("esc", "close", "menu"):
                app.set_text(lb.IDC_S_TX_AREA, "kept")
                if how == "esc":
                    app.key(lb.IDC_SCAN, "Escape")
                elif how == "close":
                    app.syscommand(0xF060)
                else:
                    app.menu(lb.IDM_EXIT)
                box = app.wait_box(caption="提示")
                self.assertEqual(box.text, "确定要退出吗？")
                self.assertEqual([i for i, _ in box.buttons], [6, 7])
                self.assertEqual(box.owner, app.main, how)
                self.assertEqual(rig.box_icon(app, box), "warning", how)
                box.answer("No")
                self.assertTrue(app.alive())
                self.assertEqual(app.text(lb.IDC_S_TX_AREA), "kept")
            app.menu(lb.IDM_EXIT)
            app.wait_box(caption="提示").answer("Yes")
            self.assertEqual(app.wait_exit(5), 0)
        finally:
            app.close()


if __name__ == "__main__":
    rig.main()
