"""modcfg's field help and login dialog: every "(?)" of the main dialog and
of the port page explains its field in the language of the system (Chinese
where no English text exists), and the user-info dialog fills the login
credentials written into every record saved or sent."""
import rig
from modcfg_config_util import SINGLE, ConfigCase, Record, box_has_icon, check_box, load, tfile

# (control, Chinese, English or None, where): "shown" ones are clicked with
# the mouse; the others (beyond the dialog's edge, in the hidden retry row)
# cannot be clicked by a user, and their handler is reached by the click
# notification itself.
MAIN = [
    (1099, "设备类型", None, "edge"),
    (1100, "设备子类型", None, "edge"),
    (1101, "设备序列号", None, "edge"),
    (1102, "硬件版本号", None, "edge"),
    (1103, "软件版本号", None, "edge"),
    (1104, "设备名称", "Module Name", "shown"),
    (1105, "设备MAC地址", "Module MAC", "edge"),
    (1106, "设备IP地址", "Module IP", "shown"),
    (1107, "设备网关", "Module Gateway", "shown"),
    (1108, "设备子网掩码", "Module Mask", "shown"),
    (1109, "是否开启DHCP功能", "Whether Turn on DHCP ", "shown"),
    (1110, "模块WEB端口号", "Module WEB Port", "edge"),
    (1111, "登陆模块用户名", "Login Module Name", "edge"),
    (1112, "登陆模块用户名对应密码", "Login Module Name And Password", "edge"),
    (1113, "是否开启固件升级", "Whether Turn on Update", "edge"),
    (1114, "串口是否能通过握手方式进入配置模式", "Whether Serial can enter Configuration mode by Shaking Hands ", "shown"),
    (1115, "是否开启用户名密码认证", "Whether Turn on Use and Password Verify", "edge"),
]
PAGE = [
    (1098, "该端口是否启用", None, "edge"),
    (1099, "端口网络模式", "Port Net Type", "shown"),
    (1100, "TCP 客户端模式下随即本地端口号，1：随机 0: 不随机", "TCP Client Mode,local port,1:Random 0:Fixed", "shown"),
    (1101, "通过IP还是域名去连接设备", "Connect Target by IP or domain", "shown"),
    (1102, "目的IP地址", "Destionation Ip", "shown"),
    (1103, "目标设备的端口号", "Target Device Port", "shown"),
    (1104, "串口波特率: 300---921600bps", "Serial Port Baud:300---921600bps", "shown"),
    (1105, "串口数据位: 5---8位", "Serial Data Bit: 5---8", "shown"),
    (1106, "串口停止位: 0表示1个停止位; 1表示1.5个停止位; 2表示2个停止位",
     "Serial Stop Bit: 0 means One Stop Bit; 1 means 1.5 Stop Bit; 2 means 2 Stop Bit", "shown"),
    (1107, "串口校验位: 0表示奇校验; 1表示偶校验; 2表示标志位(MARK,置1); 3表示空白位(SPACE,清0)",
     "Serial Parity: 0 means ODD; 1 means Even; 2 means MARK; 3 means SPACE", "shown"),
    (1108, "网络物理断开时，1表示模块关闭所有Socket,0表示模块不动作",
     "When Connection is cut, 1 means Socket closes,0 means doing nothing", "shown"),
    (1109, "串口RX数据与网络数据转发时的打包长度，最大1024", "Serial RX to Network Pack Length, 1024 maximum", "shown"),
    (1110, "串口RX数据打包转发的最大等待时间,单位为: 10ms,0则表示关闭超时功能",
     "Serial RX to Network Pack maximum waiting time, uint: 10ms,0 means turning off this function", "shown"),
    (1111, "工作于TCP CLIENT时，连接TCP SERVER的最大重试次数", None, "hidden"),
    (1112, "串口复位操作: 0表示不清空串口数据缓冲区; 1表示连接时清空串口数据缓冲区",
     "Serial Reset Function: 0 means not clearing serial buffer; 1 means clearing serial buffer when socket connects",
     "shown"),
    (1113, "域名功能启用标志，1：启用 2：不启用", None, "edge"),
    (1114, "域名", None, "domain"),
    (1115, "DNS 主机", None, "edge"),
    (1116, "DNS 端口", None, "edge"),
]


class Help(ConfigCase):
    def check_table(self, app, table, prefix, chinese):
        for ctl, zh, en, where in table:
            path = prefix + str(ctl)
            if where == "shown":
                self.assertTrue(app.visible(path), path)
                app.mouse(path, 2, 2, "click")
            else:
                # WM_COMMAND(id, STN_CLICKED) to the help mark's dialog.
                app.post(0x0111, ctl, app.find(path), ctl=prefix.rstrip("/") or None)
            box = app.wait_box()
            want = zh if chinese or en is None else en
            self.assertEqual((box.caption, box.text), ("modcfg", want), path)
            # Every box offers only OK and shows an icon; the first of each
            # table is looked at on the screen (the exclamation icon).
            if ctl == table[0][0]:
                check_box(app, box, "warning")
            self.assertEqual([b for b, _ in box.buttons], [1], path)
            self.assertTrue(box_has_icon(app, box), path)
            box.answer("OK")

    def run_language(self, locale, chinese):
        app = self.app(locale)
        self.check_table(app, MAIN, "", chinese)
        self.check_table(app, PAGE, SINGLE, chinese)
        # The domain group's mark is shown once "Domain" is chosen.
        app.select(SINGLE + "1086", 1)
        app.select(SINGLE + "1120", 1)
        self.check_table(app, [(1114, "域名", None, "shown")], SINGLE, chinese)

    def test_help_in_english(self):
        self.run_language("en_US.UTF-8", False)

    def test_help_in_chinese(self):
        self.run_language("zh_CN.UTF-8", True)


class Login(ConfigCase):
    def open_dialog(self, app, caption):
        if app.checked(1116):
            app.click(1116)          # unchecking opens nothing
            app.no_box(0.3)
        app.click(1116)
        return app.wait_dialog(caption)

    def run_login(self, locale, caption, labels):
        self.english = locale.startswith("en")
        app = self.app(locale)
        rec = Record()
        rec.b[47:55] = b"admin\0\x11\x22"
        rec.b[56:64] = b"pw1234\0\x33"
        win, path = tfile(self.s, "login.cfg")
        rec.write(path)
        load(app, win, english=self.english)

        dlg = self.open_dialog(app, caption)
        self.assertEqual(app.text(1059, win=dlg), "admin", "the record's values are shown")
        self.assertTrue(app.state(1061, win=dlg)["style"] & 0x20, "the password is masked (ES_PASSWORD)")
        self.assertEqual((app.text(1129, win=dlg), app.text(1153, win=dlg)), labels)
        app.set_text(1059, "abcdefghij", win=dlg)
        app.set_text(1061, "secret99", win=dlg)
        app.click(1, win=dlg)
        app.wait_until(lambda: all(b.hwnd != dlg for b in app.boxes()), what="dialog closed")
        saved = self.saved(app, "login_a", english=self.english)
        self.assertEqual(saved[47:55], b"abcdefg\0")
        self.assertEqual(saved[56:64], b"secret9\0")
        self.assertEqual(saved[55], 0, "byte 55 follows 1060, not the dialog")

        # Escape keeps the accepted credentials.
        dlg = self.open_dialog(app, caption)
        self.assertEqual(app.text(1059, win=dlg), "abcdefg")
        app.set_text(1059, "zzz", win=dlg)
        app.post(0x0111, 2, 0, win=dlg)   # IDCANCEL: Escape or the close box
        app.wait_until(lambda: all(b.hwnd != dlg for b in app.boxes()), what="dialog closed")
        saved = self.saved(app, "login_b", english=self.english)
        self.assertEqual(saved[47:55], b"abcdefg\0")

        # Each opening starts from the record, not from the buffers: a second
        # OK before any store takes the record's older values again.
        dlg = self.open_dialog(app, caption)
        app.set_text(1059, "first", win=dlg)
        app.click(1, win=dlg)
        dlg = self.open_dialog(app, caption)
        self.assertEqual(app.text(1059, win=dlg), "abcdefg")
        app.click(1, win=dlg)
        saved = self.saved(app, "login_c", english=self.english)
        self.assertEqual(saved[47:55], b"abcdefg\0")
        self.assertEqual(saved[56:64], b"secret9\0")

    def test_login_in_english(self):
        self.run_login("en_US.UTF-8", "User Info Input", ("Name:", "Password:"))

    def test_login_in_chinese(self):
        self.run_login("zh_CN.UTF-8", "用户名密码设置", ("用户名:", "密码:"))


if __name__ == "__main__":
    rig.main()
