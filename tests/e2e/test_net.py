#!/usr/bin/env python3
"""linkbench network pane, end to end, in the session's namespaces and on
127.0.0.1: the adapter line and defaults, the TCP server with clients coming,
going, resetting and replacing one another, a second instance on the same
port, the TCP client connected, refused, unreachable and dropped by its
server, the UDP endpoint, bad port and address input, the selection-change
rule of the two lists, and the exit path with a port and a session open;
in a Wine world of its own with eleven adapters, the list of at most eight
and the address each entry stands for."""
import os
import select
import subprocess
import sys
import termios
import time
import unittest

import rig
import lb_ids as lb
from test_serial import linux_pid, threads
from world import World

PORT_ERROR = "本地端口号输入有误！\n请重新输入。(建议使用:5000~65535)"
CONNECT_ERROR = "连接至服务器失败！\n请检查服务器IP及端口号是否正确。"
WM_COMMAND = 0x0111
CB_SETCURSEL = 0x014E

# Controls of the network settings group.
ADAPTERS = lb.IDC_ADAPTER_LIST
PROTOCOL = lb.IDC_PROTOCOL
REFRESH = lb.IDC_REFRESH
LOCAL_PORT = lb.IDC_LOCAL_PORT
BOX = lb.IDC_LOCAL_PORT_BOX
SESSION = lb.IDC_SESSION
TARGET_IP = lb.IDC_TARGET_IP
TARGET_PORT = lb.IDC_TARGET_PORT
FIELDS = (ADAPTERS, PROTOCOL, LOCAL_PORT, TARGET_IP, TARGET_PORT, REFRESH, BOX)

# A peer endpoint driven line by line: TCP client or server, UDP socket.
PEER = r'''
import socket, struct, sys
mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
s = None
if mode == "client":
    s = socket.create_connection((host, port), timeout=5)
    print("port %d" % s.getsockname()[1], flush=True)
elif mode == "server":
    l = socket.socket()
    l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    l.bind((host, port))
    l.listen(5)
    print("listening", flush=True)
    s, a = l.accept()
    print("accepted %s %d" % a, flush=True)
elif mode == "hold-tcp":
    s = socket.socket()
    s.bind((host, port))
    s.listen(1)
    print("held", flush=True)
elif mode == "hold-udp":
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((host, port))
    print("held", flush=True)
for line in sys.stdin:
    cmd = line.strip()
    if cmd in ("close", "rst"):
        if cmd == "rst":
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        s.close()
        print("closed", flush=True)
    elif cmd.startswith("send "):
        s.sendall(cmd[5:].encode())
        print("sent", flush=True)
    elif cmd.startswith("sendto "):
        _, h, p, text = cmd.split(" ", 3)
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.sendto(text.encode(), (h, int(p)))
        print("sent", flush=True)
    elif cmd == "read":
        s.settimeout(5)
        try:
            print("read %d" % len(s.recv(65536)), flush=True)
        except socket.timeout:
            print("read 0", flush=True)
    elif cmd == "eof":
        s.settimeout(5)
        try:
            print("eof" if s.recv(1) == b"" else "data", flush=True)
        except socket.timeout:
            print("open", flush=True)
        except OSError:
            print("eof", flush=True)
'''


class Peer:
    def __init__(self, popen, argv):
        self.p = popen([sys.executable, "-c", PEER] + [str(a) for a in argv], stdin=subprocess.PIPE,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def line(self, timeout=5):
        r, _, _ = select.select([self.p.stdout], [], [], timeout)
        if not r:
            raise AssertionError("peer said nothing within %.1f s" % timeout)
        return self.p.stdout.readline().decode().strip()

    def say(self, cmd):
        self.p.stdin.write((cmd + "\n").encode())
        self.p.stdin.flush()
        return self.line()

    def stop(self):
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait()
        for f in (self.p.stdin, self.p.stdout):
            f.close()


class NetPane(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def start(self):
        app = self.s.start("linkbench")
        self.addCleanup(app.close)
        return app

    def peer(self, where, *argv):
        p = Peer(self.s.peer_popen if where == "peer" else self.s.host_popen, argv)
        self.addCleanup(p.stop)
        return p

    def bound(self, kind, port="*"):
        """Local addresses of the listening TCP (kind "-t") or the UDP ("-u")
        sockets of the Wine namespace bound to the adapter, on port or any.
        Wine binds a socket given an interface address to that interface's
        device, which shows as 0.0.0.0%<device>."""
        out = self.s.host_run(["ss", "-H", "-n", "-l", kind]).stdout.decode().split("\n")
        forms = (self.s.ADDR, "0.0.0.0%" + self.s.veth)
        found = []
        for line in out:
            f = line.split()
            if len(f) >= 4:
                addr, _, p = f[3].rpartition(":")
                if addr in forms and (port == "*" or p == str(port)):
                    found.append(f[3])
        return found

    def expect_box(self, app, text):
        box = app.wait_box(caption="错误")
        self.assertEqual(box.text, text)
        box.answer("OK")
        app.sync()

    def locked(self, app):
        return {i for i in FIELDS if not app.enabled(i)}

    def test_server_with_clients_and_a_second_instance(self):
        s = self.s
        app = self.start()
        pid = linux_pid()
        self.assertEqual(app.combo(PROTOCOL), (1, ["UDP", "TCP Server", "TCP Client"]))
        self.assertEqual(app.text(SESSION), "监听")
        self.assertEqual((app.text(LOCAL_PORT), app.enabled(LOCAL_PORT)), ("8801", True))
        self.assertEqual((app.checked(BOX), app.enabled(BOX)), (1, False))
        self.assertEqual(app.text(TARGET_PORT), "8800")
        self.assertEqual(self.locked(app), {TARGET_IP, TARGET_PORT, BOX})
        # The one adapter of the namespace, its address and MAC.
        self.assertEqual(app.combo(ADAPTERS), (0, ["1." + s.veth]))
        mac = s.host_run(["cat", "/sys/class/net/%s/address" % s.veth]).stdout.decode().strip()
        self.assertEqual(app.text(lb.IDC_ADAPTER_INFO), "IP:%s MAC:%s" % (s.ADDR, mac.upper().replace(":", "-")))
        self.assertEqual(app.ip_get(TARGET_IP), s.ADDR)
        idle = threads(pid)

        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：TCP服务器监听中...")
        self.assertEqual(app.text(SESSION), "断开")
        self.assertEqual(self.locked(app), set(FIELDS))
        self.assertEqual(len(self.bound("-t", 8801)), 1)
        self.assertEqual(threads(pid), idle)   # no worker before a client

        # A second instance cannot listen on the same adapter and port.
        other = s.start("linkbench")
        try:
            other.click(SESSION)
            self.expect_box(other, "本地端口已使用，请更换端口号！")
            self.assertEqual((other.text(lb.IDC_NET_STATUS), other.text(SESSION)), ("网络状态：未连接", "监听"))
            self.assertTrue(other.enabled(PROTOCOL))
        finally:
            other.close()

        # A client: announced, and its address and port a second later.
        t0 = time.time()
        a = self.peer("peer", "client", s.ADDR, 8801)
        a_port = int(a.line().split()[1])
        app.wait_text(lb.IDC_NET_STATUS, "网络状态：客户端已连接至本服务器", timeout=3)
        app.wait_text(lb.IDC_NET_STATUS, "客户端IP:%s,端口:%d" % (s.PEER, a_port), timeout=4)
        self.assertGreaterEqual(time.time() - t0, 0.9)
        self.assertEqual(app.text(SESSION), "断开")
        app.wait_until(lambda: threads(pid) == idle + 1, what="one receive worker")
        a.say("send A1")
        app.wait_text(lb.IDC_N_RECV, "2")
        app.wait_text(lb.IDC_N_RX_AREA, "A1")

        # A second client replaces the first, whose connection is closed; the
        # worker reads the new client.
        b = self.peer("peer", "client", s.ADDR, 8801)
        b_port = int(b.line().split()[1])
        app.wait_text(lb.IDC_NET_STATUS, "客户端IP:%s,端口:%d" % (s.PEER, b_port), timeout=4)
        self.assertEqual(a.say("eof"), "eof")
        self.assertEqual(threads(pid), idle + 1)
        b.say("send B22")
        app.wait_text(lb.IDC_N_RECV, "5")
        app.wait_text(lb.IDC_N_RX_AREA, "A1B22")

        # The client leaves during a repeated send: the send stops, the server
        # listens on with its fields locked.
        app.set_text(lb.IDC_N_TX_AREA, "tick")
        app.click(lb.IDC_N_TX_LOOP)
        app.click(lb.IDC_N_SEND)
        self.assertEqual(app.text(lb.IDC_N_SEND), "停止发送")
        self.assertNotEqual(b.say("read"), "read 0")
        app.wait_text(lb.IDC_N_SENT, lambda t: int(t) > 0)
        b.say("close")
        app.wait_text(lb.IDC_NET_STATUS, "客户端断开连接，服务器监听中...")
        self.assertEqual(app.text(lb.IDC_N_SEND), "开始发送")
        self.assertTrue(app.enabled(lb.IDC_N_TX_LOOP))
        app.click(lb.IDC_N_TX_LOOP)
        self.assertEqual(app.text(SESSION), "断开")
        self.assertEqual(self.locked(app), set(FIELDS))

        # A client that resets its connection is handled like one that closes.
        c = self.peer("peer", "client", s.ADDR, 8801)
        c_port = int(c.line().split()[1])
        app.wait_text(lb.IDC_NET_STATUS, "客户端IP:%s,端口:%d" % (s.PEER, c_port), timeout=4)
        c.say("rst")
        app.wait_text(lb.IDC_NET_STATUS, "客户端断开连接，服务器监听中...")

        # "断开" ends the session: fields unlocked, socket and worker gone.
        d = self.peer("peer", "client", s.ADDR, 8801)
        d.line()
        app.wait_text(lb.IDC_NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：连接已断开")
        self.assertEqual(app.text(SESSION), "监听")
        self.assertEqual(self.locked(app), {TARGET_IP, TARGET_PORT, BOX})
        self.assertEqual(d.say("eof"), "eof")
        self.assertEqual(self.bound("-t", 8801), [])
        app.wait_until(lambda: threads(pid) == idle, what="receive worker ended")
        app.no_box(0.2)

    def test_client_connected_refused_unreachable_and_dropped(self):
        s = self.s
        app = self.start()
        app.select(PROTOCOL, 2)
        self.assertEqual(app.text(SESSION), "连接")
        self.assertEqual((app.text(LOCAL_PORT), app.enabled(LOCAL_PORT), app.checked(BOX)), ("随机", False, 0))
        self.assertEqual(self.locked(app), {LOCAL_PORT})

        # Nothing listens on the port: refused at once.
        app.ip_set(TARGET_IP, "127.0.0.1")
        app.set_text(TARGET_PORT, "8799")
        app.click(SESSION)
        self.expect_box(app, CONNECT_ERROR)
        self.assertEqual((app.text(lb.IDC_NET_STATUS), app.text(SESSION)), ("网络状态：未连接", "连接"))
        self.assertEqual(self.locked(app), {LOCAL_PORT})

        # No route to the address: fails at once too.
        s.host_run(["ip", "route", "add", "unreachable", "10.99.0.0/24"], check=True)
        self.addCleanup(s.host_run, ["ip", "route", "del", "unreachable", "10.99.0.0/24"])
        app.ip_set(TARGET_IP, "10.99.0.5")
        app.click(SESSION)
        self.expect_box(app, CONNECT_ERROR)
        self.assertEqual(app.text(SESSION), "连接")

        # Connected to a server on 127.0.0.1, which then closes.
        server = self.peer("host", "server", "127.0.0.1", 47010)
        self.assertEqual(server.line(), "listening")
        app.ip_set(TARGET_IP, "127.0.0.1")
        app.set_text(TARGET_PORT, "47010")
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：已连接至目标IP服务器")
        self.assertTrue(server.line().startswith("accepted 127.0.0.1 "))
        self.assertEqual(app.text(SESSION), "断开")
        self.assertEqual(self.locked(app), set(FIELDS))
        server.say("send srv")
        app.wait_text(lb.IDC_N_RECV, "3")
        server.say("close")
        app.wait_text(lb.IDC_NET_STATUS, "网络状态：服务器已断开连接")
        self.assertEqual(app.text(SESSION), "连接")
        self.assertEqual(self.locked(app), {LOCAL_PORT})

        # A fixed local port toward a server in the peer namespace, which resets.
        server = self.peer("peer", "server", s.PEER, 47011)
        self.assertEqual(server.line(), "listening")
        app.ip_set(TARGET_IP, s.PEER)
        app.set_text(TARGET_PORT, "47011")
        app.click(BOX)
        self.assertEqual((app.text(LOCAL_PORT), app.enabled(LOCAL_PORT)), ("8801", True))
        app.set_text(LOCAL_PORT, "47012")
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：已连接至目标IP服务器")
        self.assertEqual(server.line(), "accepted %s 47012" % s.ADDR)
        server.say("rst")
        app.wait_text(lb.IDC_NET_STATUS, "网络状态：服务器已断开连接")
        self.assertEqual(app.text(SESSION), "连接")
        self.assertEqual(self.locked(app), set())

        # The fixed local port taken by another socket: the bind fails.
        holder = self.peer("host", "hold-tcp", "0.0.0.0", 47013)
        self.assertEqual(holder.line(), "held")
        app.set_text(LOCAL_PORT, "47013")
        server = self.peer("peer", "server", s.PEER, 47014)
        server.line()
        app.set_text(TARGET_PORT, "47014")
        app.click(SESSION)
        self.expect_box(app, "地址或端口号绑定失败！")
        self.assertEqual((app.text(lb.IDC_NET_STATUS), app.text(SESSION)), ("网络状态：服务器已断开连接", "连接"))

        # Connected, then "断开".
        app.set_text(LOCAL_PORT, "47015")
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：已连接至目标IP服务器")
        self.assertEqual(server.line(), "accepted %s 47015" % s.ADDR)
        # "断开" during a repeated send stops the send first.
        app.set_text(lb.IDC_N_TX_AREA, "tick")
        app.click(lb.IDC_N_TX_LOOP)
        app.click(lb.IDC_N_SEND)
        self.assertEqual(app.text(lb.IDC_N_SEND), "停止发送")
        self.assertNotEqual(server.say("read"), "read 0")
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_N_SEND), "开始发送")
        self.assertTrue(app.enabled(lb.IDC_N_TX_LOOP))
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：连接已断开")
        self.assertEqual(app.text(SESSION), "连接")
        self.assertEqual(self.locked(app), set())
        self.assertEqual(server.say("eof"), "eof")
        app.no_box(0.2)

    def test_udp_endpoint(self):
        s = self.s
        app = self.start()
        pid = linux_pid()
        idle = threads(pid)
        app.select(PROTOCOL, 0)
        self.assertEqual(app.text(SESSION), "创建")
        self.assertEqual((app.text(LOCAL_PORT), app.enabled(LOCAL_PORT), app.checked(BOX)), ("随机", False, 0))
        app.ip_set(TARGET_IP, s.PEER)
        app.set_text(TARGET_PORT, "47020")
        self.assertEqual(self.bound("-u"), [])
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：UDP服务器创建成功")
        self.assertEqual(app.text(SESSION), "断开")
        self.assertEqual(self.locked(app), set(FIELDS))
        # Bound to the adapter's address on a port the system chose.
        bound = self.bound("-u")
        self.assertEqual(len(bound), 1, bound)
        port = bound[0].rsplit(":", 1)[1]
        self.assertNotEqual(port, "0")
        app.wait_until(lambda: threads(pid) == idle + 1, what="one receive worker")
        # Data from any sender is taken.
        sender = self.peer("peer", "hold-udp", s.PEER, 47022)
        sender.line()
        sender.say("sendto %s %s dgram" % (s.ADDR, port))
        app.wait_text(lb.IDC_N_RECV, "5")
        app.wait_text(lb.IDC_N_RX_AREA, "dgram")
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：连接已断开")
        self.assertEqual(app.text(SESSION), "创建")
        self.assertEqual(self.locked(app), {LOCAL_PORT})
        self.assertEqual(self.bound("-u"), [])
        # The worker waited inside its receive; the close woke and ended it.
        app.wait_until(lambda: threads(pid) == idle, what="receive worker ended")

        # A fixed local port already bound on the adapter.
        holder = self.peer("host", "hold-udp", s.ADDR, 47021)
        self.assertEqual(holder.line(), "held")
        app.click(BOX)
        app.set_text(LOCAL_PORT, "47021")
        app.click(SESSION)
        self.expect_box(app, "地址绑定失败！")
        self.assertEqual((app.text(lb.IDC_NET_STATUS), app.text(SESSION)), ("网络状态：连接已断开", "创建"))
        self.assertEqual(self.locked(app), set())

    def test_bad_ports_and_addresses(self):
        app = self.start()
        cases = [
            # (mode, target port, clear the address, local port or None for the box off)
            (2, "0", False, None, PORT_ERROR),
            (2, "65536", False, None, PORT_ERROR),
            (0, "abc", False, None, PORT_ERROR),
            (0, "", False, None, PORT_ERROR),
            (2, "+0", False, None, PORT_ERROR),
            (2, "8800", True, None, "IP地址输入有误，请重新输入。"),
            (0, "  8800", True, None, "IP地址输入有误，请重新输入。"),
            (2, "8800", False, "0", PORT_ERROR),
            (1, None, False, "65536", PORT_ERROR),
            (1, None, False, "", PORT_ERROR),
        ]
        for mode, target, clear, local, message in cases:
            with self.subTest(mode=mode, target=target, clear=clear, local=local):
                app.select(PROTOCOL, mode)
                if target is not None:
                    app.set_text(TARGET_PORT, target)
                    if clear:
                        app.ip_clear(TARGET_IP)
                    else:
                        app.ip_set(TARGET_IP, "127.0.0.1")
                if local is not None:
                    if not app.checked(BOX):
                        app.click(BOX)
                    app.set_text(LOCAL_PORT, local)
                caption = app.text(SESSION)
                app.click(SESSION)
                self.expect_box(app, message)
                self.assertEqual((app.text(lb.IDC_NET_STATUS), app.text(SESSION)), ("网络状态：未连接", caption))
                self.assertTrue(app.enabled(PROTOCOL))

    def test_lists_act_only_on_a_selection_change(self):
        s = self.s
        app = self.start()
        # The protocol list: focus and drop-down notifications do nothing.
        app.send(CB_SETCURSEL, 0, 0, ctl=PROTOCOL)
        for code in (3, 4, 7):   # CBN_SETFOCUS, CBN_KILLFOCUS, CBN_DROPDOWN
            app.post(WM_COMMAND, (code << 16) | PROTOCOL, 0)
        app.sync()
        self.assertEqual(app.text(SESSION), "监听")
        app.post(WM_COMMAND, (1 << 16) | PROTOCOL, 0)
        app.sync()
        self.assertEqual(app.text(SESSION), "创建")
        # The adapter list: only a selection change puts its address back.
        app.ip_set(TARGET_IP, "1.2.3.4")
        for code in (3, 4, 7):
            app.post(WM_COMMAND, (code << 16) | ADAPTERS, 0)
        app.sync()
        self.assertEqual(app.ip_get(TARGET_IP), "1.2.3.4")
        app.post(WM_COMMAND, (1 << 16) | ADAPTERS, 0)
        app.sync()
        self.assertEqual(app.ip_get(TARGET_IP), s.ADDR)
        # "刷新" lists the adapters again and overwrites the target address.
        app.ip_set(TARGET_IP, "1.2.3.4")
        app.click(REFRESH)
        self.assertEqual(app.combo(ADAPTERS), (0, ["1." + s.veth]))
        self.assertEqual(app.ip_get(TARGET_IP), s.ADDR)

    def test_at_most_eight_adapters_each_with_its_address(self):
        # Five veth pairs plus one: the first ends with addresses, the second
        # ends without (shown as 0.0.0.0), twelve interfaces in all.
        pairs = [(("lbn%da" % n, "02:00:00:00:%02x:0a" % n, "10.79.%d.1" % n),
                  ("lbn%db" % n, "02:00:00:00:%02x:0b" % n, None))
                 for n in range(6)]
        known = {name: (mac, addr or "0.0.0.0") for pair in pairs for name, mac, addr in pair}
        world = World(self.s, "ln", pairs)
        self.addCleanup(world.cleanup)
        app = world.session.start("linkbench")
        self.addCleanup(app.close)
        sel, entries = app.combo(ADAPTERS)
        self.assertEqual(sel, 0)
        self.assertEqual(len(entries), 8, entries)
        names = []
        for i, entry in enumerate(entries):
            number, dot, name = entry.partition(".")
            self.assertEqual((number, dot), (str(i + 1), "."), entry)
            self.assertIn(name, known)
            names.append(name)
        self.assertEqual(len(set(names)), 8)
        # Choosing an entry shows its address and MAC and takes its address
        # as the target.
        for i in (7, 2, 0):
            mac, addr = known[names[i]]
            app.select(ADAPTERS, i)
            self.assertEqual(app.text(lb.IDC_ADAPTER_INFO), "IP:%s MAC:%s" % (addr, mac.upper().replace(":", "-")))
            self.assertEqual(app.ip_get(TARGET_IP), addr)
        # The server listens on the chosen adapter's address.
        with_address = [i for i, n in enumerate(names) if known[n][1] != "0.0.0.0"]
        pick = with_address[-1]
        app.select(ADAPTERS, pick)
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：TCP服务器监听中...")
        out = world.session.host_run(["ss", "-H", "-n", "-l", "-t"]).stdout.decode()
        locals_ = [line.split()[3] for line in out.splitlines() if line.split()]
        addr = known[names[pick]][1]
        self.assertTrue(any(a in ("%s:8801" % addr, "0.0.0.0%%%s:8801" % names[pick]) for a in locals_), locals_)
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：连接已断开")

    def test_exit_closes_the_port_and_the_session(self):
        s = self.s
        app = self.start()
        ports = app.combo(lb.IDC_PORT_LIST)[1]
        app.select(lb.IDC_PORT_LIST, ports.index("COM8"))
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口COM8已打开")
        app.click(SESSION)
        self.assertEqual(app.text(lb.IDC_NET_STATUS), "网络状态：TCP服务器监听中...")
        client = self.peer("peer", "client", s.ADDR, 8801)
        client.line()
        served = app.wait_text(lb.IDC_NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        # Repeated sends on both panes.
        serial_peer = os.open(s.com["COM8"], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, serial_peer)
        self.addCleanup(termios.tcflush, serial_peer, termios.TCIFLUSH)

        def serial_bytes(timeout=3):
            got, deadline = b"", time.time() + timeout
            while not got and time.time() < deadline:
                try:
                    got = os.read(serial_peer, 65536)
                except BlockingIOError:
                    time.sleep(0.02)
            return got
        for area, loop, button, text in ((lb.IDC_S_TX_AREA, lb.IDC_S_TX_LOOP, lb.IDC_S_SEND, "ser"),
                                         (lb.IDC_N_TX_AREA, lb.IDC_N_TX_LOOP, lb.IDC_N_SEND, "net")):
            app.set_text(area, text)
            app.click(loop)
            app.click(button)

        def state():
            return tuple(app.text(c) for c in (lb.IDC_SERIAL_STATUS, lb.IDC_OPEN_PORT, lb.IDC_NET_STATUS, SESSION,
                                               lb.IDC_S_SEND, lb.IDC_N_SEND))
        running = ("串口状态：串口COM8已打开", "关闭", served, "断开", "停止发送", "停止发送")
        self.assertEqual(state(), running)
        # Answering No to Esc and to the close box leaves the port, the
        # session and both running sends as they were: data goes on flowing.
        for how in ("esc", "close"):
            if how == "esc":
                app.key(lb.IDC_S_RX_CLEAR, "Escape")
            else:
                app.syscommand(0xF060)
            box = app.wait_box(caption="提示")
            self.assertEqual(box.text, "确定要退出吗？")
            box.answer("No")
            app.sync()
            self.assertEqual(state(), running, how)
            serial_bytes(0.3)          # what was sent before
            self.assertIn(b"ser", serial_bytes(), how)
            client.say("read")         # what was sent before
            self.assertNotEqual(client.say("read"), "read 0", how)
        app.menu(lb.IDM_EXIT)
        app.wait_box(caption="提示").answer("Yes")
        self.assertEqual(app.wait_exit(5), 0)
        for _ in range(20):   # what the send left unread, then the end of the connection
            if client.say("read") == "read 0":
                break
        self.assertEqual(client.say("eof"), "eof")
        self.assertEqual(self.bound("-t", 8801), [])


if __name__ == "__main__":
    rig.main()
