"""modcfg's field help and login dialog: every "(?)" of the main dialog and
of the port page explains its field in the language of the system (Chinese
where no English text exists), and the user-info dialog fills the login
credentials written into every record saved or sent."""
import rig
import mc_ids as mc
from modcfg_config_util import SINGLE, ConfigCase, Record, box_has_icon, check_box, load, tfile

# (control, Chinese, English or None, where): "shown" ones are clicked with
# the mouse; the others (beyond the dialog's edge, in the hidden retry row)
# cannot be clicked by a user, and their handler is reached by the click
# notification itself.
MAIN = [
    (mc.IDC_HELP_DEVICE_TYPE, "设备类型", None, "edge"),
    (mc.IDC_HELP_DEVICE_SUBTYPE, "设备子类型", None, "edge"),
    (mc.IDC_HELP_SERIAL_NUMBER, "设备序列号", None, "edge"),
    (mc.IDC_HELP_HW_VERSION, "硬件版本号", None, "edge"),
    (mc.IDC_HELP_SW_VERSION, "软件版本号", None, "edge"),
    (mc.IDC_HELP_NAME, "设备名称", "Module Name", "shown"),
    (mc.IDC_HELP_MAC, "设备MAC地址", "Module MAC", "edge"),
    (mc.IDC_HELP_IP, "设备IP地址", "Module IP", "shown"),
    (mc.IDC_HELP_GATEWAY, "设备网关", "Module Gateway", "shown"),
    (mc.IDC_HELP_MASK, "设备子网掩码", "Module Mask", "shown"),
    (mc.IDC_HELP_DHCP, "是否开启DHCP功能", "Whether Turn on DHCP ", "shown"),
    (mc.IDC_HELP_WEB_PORT, "模块WEB端口号", "Module WEB Port", "edge"),
    (mc.IDC_HELP_USER, "登陆模块用户名", "Login Module Name", "edge"),
    (mc.IDC_HELP_PASSWORD, "登陆模块用户名对应密码", "Login Module Name And Password", "edge"),
    (mc.IDC_HELP_FIRMWARE, "是否开启固件升级", "Whether Turn on Update", "edge"),
    (mc.IDC_HELP_SERIAL_NEGO, "串口是否能通过握手方式进入配置模式", "Whether Serial can enter Configuration mode by Shaking Hands ",
     "shown"),
    (mc.IDC_HELP_USER_LOGIN, "是否开启用户名密码认证", "Whether Turn on Use and Password Verify", "edge"),
]
PAGE = [
    (mc.IDC_PP_HELP_ENABLED, "该端口是否启用", None, "edge"),
    (mc.IDC_PP_HELP_MODE, "端口网络模式", "Port Net Type", "shown"),
    (mc.IDC_PP_HELP_LOCAL_PORT, "TCP 客户端模式下随即本地端口号，1：随机 0: 不随机", "TCP Client Mode,local port,1:Random 0:Fixed",
     "shown"),
    (mc.IDC_PP_HELP_CONN_TYPE, "通过IP还是域名去连接设备", "Connect Target by IP or domain", "shown"),
    (mc.IDC_PP_HELP_DEST_IP, "目的IP地址", "Destionation Ip", "shown"),
    (mc.IDC_PP_HELP_DEST_PORT, "目标设备的端口号", "Target Device Port", "shown"),
    (mc.IDC_PP_HELP_BAUD, "串口波特率: 300---921600bps", "Serial Port Baud:300---921600bps", "shown"),
    (mc.IDC_PP_HELP_DATA_BITS, "串口数据位: 5---8位", "Serial Data Bit: 5---8", "shown"),
    (mc.IDC_PP_HELP_STOP_BITS, "串口停止位: 0表示1个停止位; 1表示1.5个停止位; 2表示2个停止位",
     "Serial Stop Bit: 0 means One Stop Bit; 1 means 1.5 Stop Bit; 2 means 2 Stop Bit", "shown"),
    (mc.IDC_PP_HELP_PARITY, "串口校验位: 0表示奇校验; 1表示偶校验; 2表示标志位(MARK,置1); 3表示空白位(SPACE,清0)",
     "Serial Parity: 0 means ODD; 1 means Even; 2 means MARK; 3 means SPACE", "shown"),
    (mc.IDC_PP_HELP_LINK_LOSS, "网络物理断开时，1表示模块关闭所有Socket,0表示模块不动作",
     "When Connection is cut, 1 means Socket closes,0 means doing nothing", "shown"),
    (mc.IDC_PP_HELP_PACK_LEN, "串口RX数据与网络数据转发时的打包长度，最大1024", "Serial RX to Network Pack Length, 1024 maximum",
     "shown"),
    (mc.IDC_PP_HELP_PACK_TIME, "串口RX数据打包转发的最大等待时间,单位为: 10ms,0则表示关闭超时功能",
     "Serial RX to Network Pack maximum waiting time, uint: 10ms,0 means turning off this function", "shown"),
    (mc.IDC_PP_HELP_RETRY, "工作于TCP CLIENT时，连接TCP SERVER的最大重试次数", None, "hidden"),
    (mc.IDC_PP_HELP_CONNECT, "串口复位操作: 0表示不清空串口数据缓冲区; 1表示连接时清空串口数据缓冲区",
     "Serial Reset Function: 0 means not clearing serial buffer; 1 means clearing serial buffer when socket connects",
     "shown"),
    (mc.IDC_PP_HELP_DNS, "域名功能启用标志，1：启用 2：不启用", None, "edge"),
    (mc.IDC_PP_HELP_DOMAIN, "域名", None, "domain"),
    (mc.IDC_PP_HELP_DNS_HOST, "DNS 主机", None, "edge"),
    (mc.IDC_PP_HELP_DNS_PORT, "DNS 端口", None, "edge"),
]


class Help(ConfigCase):
    def check_table(self, app, table, prefix, chinese):
        for ctl, zh, en, where in table:
            path = rig.ctl(prefix, ctl)
            if where == "shown":
                self.assertTrue(app.visible(path), path)
                app.mouse(path, 2, 2, "click")
            else:
                # WM_COMMAND(id, STN_CLICKED) to the help mark's dialog.
                app.post(0x0111, ctl, app.find(path), ctl=rig.ctl(prefix) or None)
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
        app.select(rig.ctl(SINGLE, mc.IDC_PP_MODE), 1)
        app.select(rig.ctl(SINGLE, mc.IDC_PP_CONN_TYPE), 1)
        self.check_table(app, [(mc.IDC_PP_HELP_DOMAIN, "域名", None, "shown")], SINGLE, chinese)

    def test_help_in_english(self):
        self.run_language("en_US.UTF-8", False)

    def test_help_in_chinese(self):
        self.run_language("zh_CN.UTF-8", True)


class Login(ConfigCase):
    def open_dialog(self, app, caption):
        if app.checked(mc.IDC_USER_LOGIN):
            app.click(mc.IDC_USER_LOGIN)          # unchecking opens nothing
            app.no_box(0.3)
        app.click(mc.IDC_USER_LOGIN)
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
        self.assertEqual(app.text(mc.IDC_UI_NAME, win=dlg), "admin", "the record's values are shown")
        self.assertTrue(app.state(mc.IDC_UI_PASSWORD, win=dlg)["style"] & 0x20, "the password is masked (ES_PASSWORD)")
        self.assertEqual((app.text(mc.IDC_UI_NAME_LABEL, win=dlg), app.text(mc.IDC_UI_PASSWORD_LABEL, win=dlg)),
                         labels)
        app.set_text(mc.IDC_UI_NAME, "abcdefghij", win=dlg)
        app.set_text(mc.IDC_UI_PASSWORD, "secret99", win=dlg)
        app.click(1, win=dlg)
        app.wait_until(lambda: all(b.hwnd != dlg for b in app.boxes()), what="dialog closed")
        saved = self.saved(app, "login_a", english=self.english)
        self.assertEqual(saved[47:55], b"abcdefg\0")
        self.assertEqual(saved[56:64], b"secret9\0")
        self.assertEqual(saved[55], 0, "byte 55 follows the password-on box, not the dialog")

        # Escape keeps the accepted credentials.
        dlg = self.open_dialog(app, caption)
        self.assertEqual(app.text(mc.IDC_UI_NAME, win=dlg), "abcdefg")
        app.set_text(mc.IDC_UI_NAME, "zzz", win=dlg)
        app.post(0x0111, 2, 0, win=dlg)   # IDCANCEL: Escape or the close box
        app.wait_until(lambda: all(b.hwnd != dlg for b in app.boxes()), what="dialog closed")
        saved = self.saved(app, "login_b", english=self.english)
        self.assertEqual(saved[47:55], b"abcdefg\0")

        # Each opening starts from the record, not from the buffers: a second
        # OK before any store takes the record's older values again.
        dlg = self.open_dialog(app, caption)
        app.set_text(mc.IDC_UI_NAME, "first", win=dlg)
        app.click(1, win=dlg)
        dlg = self.open_dialog(app, caption)
        self.assertEqual(app.text(mc.IDC_UI_NAME, win=dlg), "abcdefg")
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
