#!/usr/bin/env python3
"""linkbench serial pane, end to end: the scan of the mapped COM ports, opening
and closing at several settings as the pty sees them, the receive worker
draining the port while it is open and only then, ports listed by the
device-setup service (whose names win over the device list), a port that
cannot be opened, a port that refuses its configuration, and a port name
longer than 23 characters; and, in a Wine world of its own without any
serial device, the placeholder of a scan that finds no port."""
import array
import fcntl
import os
import subprocess
import termios
import time
import unittest

import rig
import lb_ids as lb
import session as _session
from world import World

BAUD = ["300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600", "115200",
        "128000", "256000"]
# Locked while the port is open.
SETTINGS = (lb.IDC_BAUD, lb.IDC_PARITY, lb.IDC_DATABITS, lb.IDC_STOPBITS, lb.IDC_PORT_LIST, lb.IDC_SCAN)

COM_INTERFACE = "{86E0D1E0-8089-11D0-9CE4-08003E301F73}"
PORTS_CLASS = "{4D36E978-E325-11CE-BFC1-08002BE10318}"
DEVICE_CLASSES = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\DeviceClasses" + "\\" + COM_INTERFACE
ENUM_ROOT = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Enum\ROOT\LBSERIALTEST"
LONG_NAME = "LINKBENCH_TEST_PORT_LONG_NAME"   # 29 characters


def linux_pid(exe=None):
    """The Linux process of the program started last (a program of an earlier
    test may still be on its way out), of this build only (or of the program
    file `exe`): sessions of other checkouts run their own linkbench beside
    this one."""
    where = os.path.dirname(exe) if exe else os.path.join(_session.build_dir(), "bin")
    name = os.path.basename(exe).lower() if exe else "linkbench.exe"
    ours = ("z:" + where.replace("/", "\\")).lower()
    newest = None
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % p, "rb") as f:
                cmd = f.read().decode("utf-8", "replace").lower()
            with open("/proc/%s/stat" % p) as f:
                stat = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if (name in cmd and ours in cmd and "guidriver" not in cmd and "\\" in cmd
                and stat[0] not in ("Z", "X")):
            started = int(stat[19])
            if newest is None or started > newest[0]:
                newest = (started, int(p))
    if newest is None:
        raise AssertionError("no linkbench process")
    return newest[1]


def threads(pid):
    return len(os.listdir("/proc/%d/task" % pid))


class Pty:
    """The program side of a COM port's pty pair, watched from outside."""

    def __init__(self, path):
        self.path = path
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)

    def queued(self):
        buf = array.array("i", [0])
        fcntl.ioctl(self.fd, termios.FIONREAD, buf, True)
        return buf[0]

    def line(self):
        attrs = termios.tcgetattr(self.fd)
        speeds = {getattr(termios, n): int(n[1:]) for n in dir(termios) if n.startswith("B") and n[1:].isdigit()}
        return speeds.get(attrs[4]), bool(attrs[2] & termios.CSTOPB), attrs[2] & termios.CSIZE == termios.CS8

    def close(self):
        os.close(self.fd)


class SerialPane(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def start(self):
        app = self.s.start("linkbench")
        self.addCleanup(app.close)
        return app

    def open_port(self, app, name):
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口%s已打开" % name)
        self.assertEqual(app.text(lb.IDC_OPEN_PORT), "关闭")
        self.assertEqual([app.enabled(i) for i in SETTINGS], [False] * 6)

    def close_port(self, app):
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口已关闭")
        self.assertEqual(app.text(lb.IDC_OPEN_PORT), "打开")
        self.assertEqual([app.enabled(i) for i in SETTINGS], [True] * 6)

    def test_scan_then_open_and_close_at_several_settings(self):
        app = self.start()
        pid = linux_pid()
        self.assertEqual(app.combo(lb.IDC_BAUD), (11, BAUD))
        self.assertEqual(app.combo(lb.IDC_DATABITS), (3, ["5 bit", "6 bit", "7 bit", "8 bit"]))
        self.assertEqual(app.combo(lb.IDC_STOPBITS), (0, ["1 bit", "1.5 bit", "2 bit"]))
        self.assertEqual(app.combo(lb.IDC_PARITY), (0, ["NONE", "ODD", "EVEN", "MARK", "SPACE"]))
        self.assertEqual(app.text(lb.IDC_SERIAL_STATUS), "串口状态：未打开")
        sel, ports = app.combo(lb.IDC_PORT_LIST)
        self.assertEqual(sel, 0)
        self.assertIn("COM7", ports)
        self.assertIn("COM8", ports)
        self.assertNotIn("无设备", ports)
        app.click(lb.IDC_SCAN)
        self.assertEqual(app.combo(lb.IDC_PORT_LIST), (0, ports))

        pty = Pty(self.s.com_program["COM7"])
        self.addCleanup(pty.close)
        peer = os.open(self.s.com["COM7"], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, peer)

        def peer_got_bytes():
            try:
                return len(os.read(peer, 4096)) > 0
            except BlockingIOError:
                return False
        idle_threads = threads(pid)
        received = 0
        # (baud index, stop-bit index, data-bit index, parity index) -> what the pty shows.
        # The pty keeps 8 data bits and no parity whatever is asked; 1.5 stop
        # bits become 2.
        cases = [
            ((5, 2, 3, 0), (9600, True)),
            ((11, 0, 3, 0), (115200, False)),
            ((2, 1, 2, 4), (1200, True)),
            ((7, 0, 0, 1), (38400, False)),
        ]
        for (baud, stop, data_bits, parity), (speed, two_stop) in cases:
            with self.subTest(baud=BAUD[baud], stop=stop):
                # Bytes that arrive while the port is closed wait in the pty.
                termios.tcflush(pty.fd, termios.TCIFLUSH)
                data = b"\x01\x00hello\xff" * 40
                os.write(peer, data)
                app.wait_until(lambda: pty.queued() == len(data), what="bytes queued while closed")
                app.select(lb.IDC_PORT_LIST, ports.index("COM7"))
                app.select(lb.IDC_BAUD, baud)
                app.select(lb.IDC_STOPBITS, stop)
                app.select(lb.IDC_DATABITS, data_bits)
                app.select(lb.IDC_PARITY, parity)
                self.open_port(app, "COM7")
                self.assertEqual(pty.line(), (speed, two_stop, True))
                # The receive worker drains them once the port is open and hands
                # them to the pane.
                app.wait_until(lambda: pty.queued() == 0, what="port drained by the worker")
                received += len(data)
                app.wait_text(lb.IDC_S_RECV, str(received))
                app.wait_until(lambda: threads(pid) == idle_threads + 1, what="one receive worker")
                # Closing during a repeated send stops the send first.
                app.set_text(lb.IDC_S_TX_AREA, "tick")
                app.click(lb.IDC_S_TX_LOOP)
                app.click(lb.IDC_S_SEND)
                self.assertEqual(app.text(lb.IDC_S_SEND), "停止发送")
                app.wait_until(peer_got_bytes, what="the send reaching the peer")
                self.close_port(app)
                self.assertEqual(app.text(lb.IDC_S_SEND), "开始发送")
                self.assertTrue(app.enabled(lb.IDC_S_TX_LOOP))
                app.click(lb.IDC_S_TX_LOOP)
                app.wait_until(lambda: threads(pid) == idle_threads, what="receive worker ended")
                # Closed: nothing reads the port any more.
                os.write(peer, b"after close")
                app.wait_until(lambda: pty.queued() == len(b"after close"), what="bytes queued after close")
                time.sleep(0.3)
                self.assertEqual(pty.queued(), len(b"after close"))
                termios.tcflush(pty.fd, termios.TCIFLUSH)   # leave the port empty for later tests
                termios.tcflush(peer, termios.TCIFLUSH)
        app.no_box(0.2)


def reg_file(path, devices):
    """A registry file that registers serial-port devices with the
    device-setup service: (instance number, port name) pairs."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    for n, name in devices:
        inst = "ROOT\\LBSERIALTEST\\%04d" % n
        ref = "##?#ROOT#LBSERIALTEST#%04d#%s" % (n, COM_INTERFACE.lower())
        lines += ["[%s\\%s]" % (DEVICE_CLASSES, ref), '"DeviceInstance"="%s"' % inst.replace("\\", "\\\\"), ""]
        lines += ["[%s\\%s\\#]" % (DEVICE_CLASSES, ref),
                  '"SymbolicLink"="%s"' % ("\\\\?\\ROOT#LBSERIALTEST#%04d#%s"
                                           % (n, COM_INTERFACE.lower())).replace("\\", "\\\\"),
                  ""]
        lines += ["[%s\\%04d]" % (ENUM_ROOT, n), '"Class"="Ports"', '"ClassGUID"="%s"' % PORTS_CLASS, ""]
        lines += ["[%s\\%04d\\Device Parameters]" % (ENUM_ROOT, n), '"PortName"="%s"' % name, ""]
    with open(path, "w", encoding="utf-16") as f:
        f.write("\r\n".join(lines) + "\r\n")


class SetupServicePorts(unittest.TestCase):
    """Ports registered with the device-setup service, mapped (or not) in the
    prefix's device folder; removed again afterwards."""

    DEVICES = [(0, "COM42"), (1, "COM43"), (2, LONG_NAME)]

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def wine(self, *args):
        r = subprocess.run(rig._session.in_ns(self.s.ns, ["wine"] + list(args)), env=self.s.env(), cwd=self.s.tmp,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return r.returncode

    def link(self, name, target):
        path = os.path.join(self.s.prefix, "dosdevices", name.lower())
        if os.path.lexists(path):
            os.remove(path)
        os.symlink(target, path)
        self.addCleanup(os.remove, path)

    def setUp(self):
        path = os.path.join(self.s.tmp, "setup-ports.reg")
        reg_file(path, self.DEVICES)
        self.addCleanup(self.remove_devices)
        self.assertEqual(self.wine("regedit", "/S", path), 0)
        # COM42 names a path that does not exist, COM43 a device that is not
        # a serial line, the long name the program side of COM8's pty.
        self.link("COM42", os.path.join(self.s.tmp, "no-such-port"))
        self.link("COM43", "/dev/null")
        self.link(LONG_NAME, self.s.com_program["COM8"])

    def remove_devices(self):
        for n, _ in self.DEVICES:
            ref = "##?#ROOT#LBSERIALTEST#%04d#%s" % (n, COM_INTERFACE.lower())
            self.wine("reg", "delete", "%s\\%s" % (DEVICE_CLASSES, ref), "/f")
        self.wine("reg", "delete", ENUM_ROOT, "/f")

    def test_listed_ports_their_failures_and_a_long_name(self):
        app = self.s.start("linkbench")
        self.addCleanup(app.close)
        sel, ports = app.combo(lb.IDC_PORT_LIST)
        # Only the service's ports: the device list (COM1, COM7, COM8) is not consulted.
        self.assertEqual(sel, 0)
        self.assertEqual(sorted(ports), sorted(name for _, name in self.DEVICES))

        for name, message in (("COM42", "串口不存在或者被占用！"), ("COM43", "串口配置失败!")):
            with self.subTest(port=name):
                app.select(lb.IDC_PORT_LIST, ports.index(name))
                app.click(lb.IDC_OPEN_PORT)
                box = app.wait_box(caption="提示")
                self.assertEqual(box.text, message)
                box.answer("OK")
                app.sync()
                self.assertEqual(app.text(lb.IDC_SERIAL_STATUS), "串口状态：未打开")
                self.assertEqual(app.text(lb.IDC_OPEN_PORT), "打开")
                self.assertEqual([app.enabled(i) for i in SETTINGS], [True] * 6)

        # A name longer than 23 characters is listed and opened whole.
        pty = Pty(self.s.com_program["COM8"])
        self.addCleanup(pty.close)
        app.select(lb.IDC_PORT_LIST, ports.index(LONG_NAME))
        app.select(lb.IDC_BAUD, 4)   # 4800
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口%s已打开" % LONG_NAME)
        self.assertEqual(pty.line()[0], 4800)
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口已关闭")

        # The devices gone: the scan falls back to the device list.
        self.remove_devices()
        app.click(lb.IDC_SCAN)
        sel, ports = app.combo(lb.IDC_PORT_LIST)
        self.assertEqual(sel, 0)
        self.assertIn("COM7", ports)
        self.assertNotIn("COM42", ports)
        app.no_box(0.2)


# Runs a command with a /dev that holds no serial device (only what Wine
# needs), inside a mount namespace of its own.
class NoSerialPort(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def test_placeholder_when_no_port_exists_and_again_after_ports_went(self):
        world = World(self.s, "ls", no_serial=True)
        self.addCleanup(world.cleanup)
        w = world.session
        app = w.start("linkbench")
        self.addCleanup(app.close)
        self.assertEqual(app.combo(lb.IDC_PORT_LIST), (0, ["无设备"]))
        app.click(lb.IDC_OPEN_PORT)
        box = app.wait_box(caption="提示")
        self.assertEqual(box.text, "未发现可用串口设备，打开失败！")
        box.answer("OK")
        app.sync()
        self.assertEqual((app.text(lb.IDC_SERIAL_STATUS), app.text(lb.IDC_OPEN_PORT)), ("串口状态：未打开", "打开"))
        self.assertEqual([app.enabled(i) for i in SETTINGS], [True] * 6)

        # A port appears (registered with the device-setup service), then goes.
        def wine(*args):
            return subprocess.run(_session.in_ns(w.ns, ["wine"] + list(args)), env=w.env(), cwd=w.tmp,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=60).returncode
        path = os.path.join(w.tmp, "world-port.reg")
        reg_file(path, [(0, "COM44")])
        self.assertEqual(wine("regedit", "/S", path), 0)
        app.click(lb.IDC_SCAN)
        self.assertEqual(app.combo(lb.IDC_PORT_LIST), (0, ["COM44"]))
        self.assertEqual(wine("reg", "delete", ENUM_ROOT, "/f"), 0)
        self.assertEqual(wine("reg", "delete",
                              "%s\\##?#ROOT#LBSERIALTEST#0000#%s" % (DEVICE_CLASSES, COM_INTERFACE.lower()), "/f"), 0)
        app.click(lb.IDC_SCAN)
        self.assertEqual(app.combo(lb.IDC_PORT_LIST), (0, ["无设备"]))
        app.click(lb.IDC_OPEN_PORT)
        self.assertEqual(app.wait_box(caption="提示").text, "未发现可用串口设备，打开失败！")


if __name__ == "__main__":
    rig.main()
