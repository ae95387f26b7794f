"""Helpers of the modcfg configuration end-to-end tests: records built byte
by byte, the module simulator in the peer namespace, reading a module's
record into the dialog, and the .cfg file dialogs.

Offsets are those of the 204-byte record: ports[0] (shown as "Port 2") at
74, ports[1] ("Port 1") at 139.
"""
import os
import struct
import subprocess
import time
import unittest

import rig
import mc_ids as mc
from modsim_proc import PeerModsim, mac_bytes

P0, P1 = 74, 139          # block offsets of ports[0] and ports[1]
# Offsets inside a port block.
(NUM, ENABLED, MODE, RANDOM, LPORT, DIP, DPORT, BAUD, DATA, STOP, PARITY, LOSS, PLEN, PTIME, RETRY, CLEAR, USEDOM,
 DOMAIN) = (0, 1, 2, 3, 4, 6, 10, 12, 16, 17, 18, 19, 20, 24, 28, 29, 30, 31)

# The single-port tab's "Port 1" page (a path: rig.ctl(SINGLE, mc.IDC_PP_MODE)).
SINGLE = rig.ctl(mc.IDC_SINGLE_PORT_TAB, "#0") + "/"


def two_port_page(index):
    """The path of page `index` (0, 1) of the two-port tab; which page shows
    which block follows the record (tests tell them by their local port)."""
    return rig.ctl(mc.IDC_TWO_PORT_TAB, "#%d" % index)


MODULE_MAC = "02:5A:51:3C:00:01"
# The six hardware address boxes of the panel, first byte first.
MAC_BOXES = (mc.IDC_MAC0, mc.IDC_MAC1, mc.IDC_MAC2, mc.IDC_MAC3, mc.IDC_MAC4, mc.IDC_MAC5)


class Record:
    """A 204-byte record whose every field shows and stores back unchanged
    (flags 0/1, lists within range), with bytes the tool never writes set to
    recognisable values."""

    def __init__(self, name=b"Lab-CFG-1", mac=MODULE_MAC, ip=(192, 168, 7, 20), two_ports=False, junk=True):
        b = bytearray(204)
        b[0:5] = bytes([0x21, 0x02, 0x33, 0x14, 0x2A])
        # Bytes after the name's terminator carry junk (a module's own record
        # in the simulator has zeros there: it writes the name zero-filled).
        b[5:26] = (name + b"\0" + (bytes(range(0xB0, 0xC5)) if junk else bytes(21)))[:21]
        self.name = name
        b[26:32] = mac_bytes(mac)
        b[32:36] = bytes(ip)
        b[36:40] = bytes([ip[0], ip[1], ip[2], 1])
        b[40:44] = bytes([255, 255, 255, 0])
        b[44] = 0
        b[45], b[46] = 0xA5, 0x5A
        b[47:55] = b"admin\0\0\0"
        b[55] = 1
        b[56:64] = b"secret\0\0"
        b[64] = 0x3C
        b[65] = 1
        b[66:74] = bytes(range(0x60, 0x68))
        self.b = b
        for base, lport in ((P0, 20108), (P1, 1000)):
            self.port(base, lport)
        b[P0 + NUM] = 0x33        # shows whether the block was stored (the store writes 0)
        b[P0 + ENABLED] = 2 if two_ports else 0
        b[P1 + NUM] = 0x44        # the store writes 1
        b[P1 + ENABLED] = 0x77    # byte 140: never written

    def port(self, base, lport):
        b = self.b
        b[base + MODE] = 1                      # TCP CLIENT
        b[base + RANDOM] = 0
        self.u16(base + LPORT, lport)
        b[base + DIP:base + DIP + 4] = bytes([192, 168, 7, 100])
        self.u16(base + DPORT, 8800)
        self.u32(base + BAUD, 115200)
        b[base + DATA], b[base + STOP], b[base + PARITY] = 8, 1, 4
        b[base + LOSS] = 1
        self.u32(base + PLEN, 256)
        self.u32(base + PTIME, 5)
        b[base + RETRY] = 3
        b[base + CLEAR] = 1
        b[base + USEDOM] = 0
        b[base + DOMAIN:base + DOMAIN + 34] = (b"mod.example\0" + bytes(range(0xD0, 0xF6)))[:34]

    def u16(self, off, v):
        self.b[off:off + 2] = struct.pack("<H", v)

    def u32(self, off, v):
        self.b[off:off + 4] = struct.pack("<I", v)

    def bytes(self):
        return bytes(self.b)

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.b)
        return path


def expected_store(rec, two_ports=None, password_on=0, creds=(b"\0" * 8, b"\0" * 8), save=False):
    """What a store makes of a record shown unchanged: byte 25 cleared by a
    save, 55 from the password-on box, the credentials accepted (zero when none),
    the page indexes of the stored blocks."""
    b = bytearray(rec)
    if two_ports is None:
        two_ports = rec[P0 + ENABLED] != 0
    if save:
        b[25] = 0
    b[47:55] = creds[0]
    b[55] = password_on
    b[56:64] = creds[1]
    b[P1 + NUM] = 1
    if two_ports:
        b[P0 + NUM] = 0
    return bytes(b)


def diff(a, b):
    """Offsets where two byte strings differ (for failure messages)."""
    return [i for i in range(max(len(a), len(b))) if i >= len(a) or i >= len(b) or a[i] != b[i]]


class Sim(PeerModsim):
    """The module simulator, in the peer namespace, bound to the peer
    address, serving `modules` (values of --module); its requests are the
    bytes of each datagram."""

    def __init__(self, s, modules, args=()):
        super().__init__(s, *[a for m in modules for a in ("--module", m)], *args)

    def requests(self):
        """Every datagram received, in order, as bytes."""
        return [data for _, data in super().requests()]

    def wait_requests(self, n, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            r = self.requests()
            if len(r) >= n:
                return r
            time.sleep(0.03)
        raise AssertionError("simulator got %d requests, expected %d" % (len(self.requests()), n))

    def record(self, mac=MODULE_MAC):
        return super().record(mac.upper())


def record_file(s, rec, name):
    return rec.write(os.path.join(s.tmp, name)) if isinstance(rec, Record) else _write(os.path.join(s.tmp, name), rec)


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def module(s, rec, tag, extra=""):
    """A simulator module holding `rec` (a Record without name junk)."""
    path = rec.write(os.path.join(s.tmp, "sim_%s.bin" % tag))
    mac = ":".join("%02X" % x for x in rec.b[26:32])
    return "name=%s,mac=%s,record=%s%s" % (rec.name.decode(), mac, path, ("," + extra) if extra else "")


def adapter_mac(s):
    """The hardware address of the Wine namespace's link (the PC MAC of set requests)."""
    out = s.host_run(["cat", "/sys/class/net/%s/address" % s.veth]).stdout.decode().strip()
    return mac_bytes(out)


def search(app, english=True):
    app.click(mc.IDC_SEARCH)
    app.wait_text(mc.IDC_STATUS, "Operation Status:Searching Finished!" if english else "操作状态:设备搜索完成!", timeout=10)
    return app.lv_rows(mc.IDC_MODULE_LIST)


def row_of(app, mac):
    for i, r in enumerate(app.lv_rows(mc.IDC_MODULE_LIST)):
        if r[2] == mac:
            return i
    raise AssertionError("no row for %s in %r" % (mac, app.lv_rows(mc.IDC_MODULE_LIST)))


def dblclick_row(app, row):
    x, y, w, h = app.lv_item_rect(mc.IDC_MODULE_LIST, row)
    app.mouse(mc.IDC_MODULE_LIST, x + 5, y + h // 2, "dblclick")


def get_config(app, mac=MODULE_MAC, english=True):
    """Double-clicks the module's row and waits for the record to be shown."""
    dblclick_row(app, row_of(app, mac))
    app.wait_text(mc.IDC_STATUS, "Operation Status:Get Config Success!" if english else "操作状态:获取配置成功", timeout=5)
    app.wait_until(lambda: app.enabled(mc.IDC_MODULE_LIST), what="module list enabled again")
    app.sync()


def tfile(s, name):
    """A path on the short drive T: and its Linux path."""
    return "T:\\" + name, os.path.join(s.tdrive, name)


STM_GETICON = 0x0171


def box_has_icon(app, box):
    """Whether a message box shows an icon: a static of the icon kind that
    holds one (a box without an icon may keep the static, empty)."""
    icons = [c for c in app.children(win=box.hwnd) if c["cls"].lower() == "static" and c["style"] & 0x1F == 3]
    return any(c["visible"] and app.send(STM_GETICON, 0, 0, ctl=c["id"], win=box.hwnd) != 0 for c in icons)


def check_box(app, box, icon):
    """Asserts that a message box offers only OK and shows `icon`: None for
    no icon at all, "warning" for the exclamation icon."""
    if [b for b, _ in box.buttons] != [1]:
        raise AssertionError("%r offers more than OK" % (box,))
    if icon is None:
        if box_has_icon(app, box):
            raise AssertionError("%r shows an icon" % (box,))
    elif rig.box_icon(app, box) != icon:
        raise AssertionError("%r does not show the %s icon" % (box, icon))


def save_as(app, win_path, english=True):
    app.click(mc.IDC_SAVE_CONFIG)
    app.file_dialog(win_path)
    box = app.wait_box(text="Save Success!" if english else "保存成功！")
    check_box(app, box, None)
    box.answer("OK")


def load(app, win_path, english=True):
    app.click(mc.IDC_LOAD_CONFIG)
    app.file_dialog(win_path)
    box = app.wait_box(text="Load Success!" if english else "加载成功!")
    check_box(app, box, None)
    box.answer("OK")
    app.sync()


class ConfigCase(unittest.TestCase):
    """A test case of these files: the shared session, the program started
    in a locale and closed at the end of the test, and the module simulator."""

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def app(self, locale="en_US.UTF-8"):
        # Two waits after every action: these tests read the panel and pages
        # at once, after handlers that post updates in turn.
        app = self.s.start("modcfg", locale=locale, sync_passes=2)
        self.addCleanup(app.close)
        return app

    def saved(self, app, name, english=True):
        """Saves under T:\\`name` (the file written is `name`.cfg, removed
        first) and returns the bytes written."""
        win, path = tfile(self.s, name)
        if os.path.exists(path + ".cfg"):
            os.remove(path + ".cfg")
        save_as(app, win, english=english)
        return read(path + ".cfg")

    def start(self, modules, locale="en_US.UTF-8"):
        """The simulator with `modules`, then the program; both stopped at
        the end of the test (the program first)."""
        sim = Sim(self.s, modules)
        self.addCleanup(sim.stop)
        return sim, self.app(locale)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def choose_file(app, win_path, timeout=10):
    """Fills the open or save dialog that is showing and confirms, returning
    at once (a prompt or message may follow)."""
    deadline = time.time() + timeout
    while True:
        for b in app.boxes():
            if rig.is_file_dialog(app, b):
                app.drv("filedlg", b.hwnd, win_path)
                return b.hwnd
        if time.time() > deadline:
            raise AssertionError("no file dialog within %.1f s" % timeout)
        time.sleep(0.05)


def immutable(s, path, on):
    """chattr +i / -i: root opens a merely read-only file anyway."""
    subprocess.run(["chattr", "+i" if on else "-i", path], check=True)


def wait_other_box(app, dialog, timeout=5):
    """The next box that is not the file dialog `dialog` (e.g. its overwrite prompt)."""
    return app.wait_until(lambda: next((b for b in app.boxes() if b.hwnd != dialog), None), timeout,
                          "a box besides the file dialog")


def wait_dialog_closed(app, dialog, timeout=5):
    app.wait_until(lambda: all(b.hwnd != dialog for b in app.boxes()), timeout, "file dialog closed")
