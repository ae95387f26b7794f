#!/usr/bin/env python3
"""linkbench transmit path on the network pane, end to end with real peers in
the session's namespaces: the link checks before and inside a send, CR LF
and chunking as UDP datagrams, every byte value over TCP, the non-hex warning
that holds a loop job on every pass, a client whose server went away, file
sends as datagrams, a peer that stops reading, and the session closing under
a running job."""
import select
import subprocess
import sys
import time
import unittest

import rig

N_TX, N_TX_HEX, N_TX_FILE, N_TX_NEWLINE, N_TX_LOOP, N_INTERVAL, N_SEND, N_SENT = \
    1019, 1052, 1041, 1120, 1053, 1069, 1024, 1076
SESSION, PROTOCOL, LOCAL_PORT_BOX, TARGET_IP, TARGET_PORT, NET_STATUS = 1010, 1017, 1193, 1013, 1012, 1173

# A peer that takes what linkbench sends: TCP client of its server, TCP
# server for its client, or UDP socket. It answers "got" with the hex of all
# bytes so far and "dgrams" with the datagram sizes.
PEER = r'''
import socket, sys, threading, time
mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
rcvbuf = int(sys.argv[4]) if len(sys.argv) > 4 else 0
got, sizes, lock = bytearray(), [], threading.Lock()
reading = threading.Event(); reading.set()
if mode == "tcp-client":
    s = socket.socket()
    if rcvbuf: s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect((host, port))
elif mode == "tcp-server":
    l = socket.socket(); l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    l.bind((host, port)); l.listen(1)
    print("listening", flush=True)
    s, _ = l.accept()
else:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((host, port))
print("ready", flush=True)
def pump():
    while True:
        reading.wait()
        try:
            d = s.recv(65536)
        except OSError:
            return
        if not d and mode != "udp":
            return
        with lock:
            got.extend(d); sizes.append(len(d))
threading.Thread(target=pump, daemon=True).start()
for line in sys.stdin:
    cmd = line.split()
    if cmd[0] == "got":
        deadline = time.time() + float(cmd[2])
        while time.time() < deadline:
            with lock:
                if len(got) >= int(cmd[1]): break
            time.sleep(0.01)
        with lock:
            print(bytes(got).hex() or "-", flush=True)
    elif cmd[0] == "dgrams":
        with lock:
            print(",".join(map(str, sizes)) or "-", flush=True)
    elif cmd[0] == "clear":
        with lock:
            got.clear(); sizes.clear()
        print("ok", flush=True)
    elif cmd[0] == "pause":
        reading.clear(); print("ok", flush=True)
    elif cmd[0] == "resume":
        reading.set(); print("ok", flush=True)
    elif cmd[0] == "close":
        s.shutdown(socket.SHUT_RDWR); s.close(); print("closed", flush=True)
'''


class Peer:
    def __init__(self, popen, argv):
        self.p = popen([sys.executable, "-c", PEER] + [str(a) for a in argv], stdin=subprocess.PIPE,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def line(self, timeout=10):
        r, _, _ = select.select([self.p.stdout], [], [], timeout)
        if not r:
            raise AssertionError("peer said nothing within %.1f s" % timeout)
        return self.p.stdout.readline().decode().strip()

    def say(self, cmd, timeout=10):
        self.p.stdin.write((cmd + "\n").encode())
        self.p.stdin.flush()
        return self.line(timeout)

    def got(self, size=1, timeout=3):
        h = self.say("got %d %f" % (size, timeout), timeout + 5)
        return b"" if h == "-" else bytes.fromhex(h)

    def dgrams(self):
        d = self.say("dgrams")
        return [] if d == "-" else [int(x) for x in d.split(",")]

    def stop(self):
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait()
        self.p.stdin.close()
        self.p.stdout.close()


class NetSend(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def setUp(self):
        self.app = self.s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(self.app.close)

    def peer(self, *argv, first="ready"):
        p = Peer(self.s.peer_popen, argv)
        self.addCleanup(p.stop)
        if first:
            self.assertEqual(p.line(), first)
        return p

    def warning(self, text):
        box = self.app.wait_box(caption="警告")
        self.assertEqual(box.text, text)
        self.assertEqual(box.owner, self.app.main)
        box.answer("OK")
        self.app.sync()

    def serve(self):
        """TCP server with one client from the peer namespace."""
        app = self.app
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        client = self.peer("tcp-client", self.s.ADDR, 8801)
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        return client

    def udp(self, port=47020):
        app = self.app
        app.select(PROTOCOL, 0)
        app.ip_set(TARGET_IP, self.s.PEER)
        app.set_text(TARGET_PORT, str(port))
        peer = self.peer("udp", self.s.PEER, port)
        app.click(SESSION)
        app.wait_text(NET_STATUS, lambda t: "UDP" in t)
        return peer

    def single(self, count):
        self.app.click(N_SEND)
        self.app.wait_text(N_SEND, "发送")
        self.app.wait_text(N_SENT, str(count))

    def test_refused_without_a_client_before_any_thread(self):
        app = self.app
        app.set_text(N_TX, "AB")
        app.click(N_SEND)   # no session at all
        self.warning("无客户端接入，无法发送数据")
        app.click(SESSION)   # listening, no client yet
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        app.click(N_SEND)
        self.warning("无客户端接入，无法发送数据")
        self.assertEqual((app.text(N_SEND), app.text(N_SENT)), ("发送", "0"))

    def test_tcp_server_sends_text_with_new_line_and_every_byte_value(self):
        app = self.app
        client = self.serve()
        app.set_text(N_TX, "AB")
        app.click(N_TX_NEWLINE)
        self.single(4)
        self.assertEqual(client.got(4), b"\r\nAB")
        client.say("clear")
        app.click(N_TX_NEWLINE)
        values = b"".join(bytes([b, 0x30]) for b in range(256))
        app.click(N_TX_HEX)
        app.set_text(N_TX, "".join("%02X " % b for b in values))
        self.single(4 + 512)
        self.assertEqual(client.got(512), values)
        client.say("clear")
        app.click(N_TX_HEX)   # the same bytes as text, sent from the text area
        self.single(4 + 1024)
        self.assertEqual(client.got(512), values)

    def test_udp_datagrams_of_new_line_and_chunks(self):
        app = self.app
        peer = self.udp()
        app.set_text(N_TX, "AB")
        app.click(N_TX_NEWLINE)
        self.single(4)
        self.assertEqual(peer.got(4), b"\r\nAB")
        self.assertEqual(peer.dgrams(), [2, 2])
        peer.say("clear")
        app.click(N_TX_NEWLINE)
        text = "".join(chr(0x21 + i % 90) for i in range(300))
        app.set_text(N_TX, text)
        self.single(4 + 300)
        self.assertEqual(peer.got(300), text.encode())
        self.assertEqual(peer.dgrams(), [128, 128, 44])

    def test_non_hex_warning_holds_every_pass_of_a_loop(self):
        app = self.app
        peer = self.udp(47021)
        app.click(N_TX_HEX)
        app.set_text(N_TX, "1234 G")
        app.click(N_SEND)
        self.warning("当前数据存在非16进制字符，已忽略！")
        app.wait_text(N_SEND, "发送")
        self.assertEqual(peer.got(2), b"\x12\x00")
        peer.say("clear")
        # In a loop the warning comes again at every pass, and holds the job
        # until it is dismissed.
        app.set_text(N_INTERVAL, "50")
        app.click(N_TX_LOOP)
        app.click(N_SEND)
        for n in range(1, 4):
            self.warning("当前数据存在非16进制字符，已忽略！")
            self.assertEqual(peer.got(2 * n), b"\x12\x00" * n)
            time.sleep(0.2)   # while the next warning is shown, nothing goes out
            self.assertEqual(len(peer.got(2 * n, 0.1)), 2 * n)
        box = app.wait_box(caption="警告")
        box.answer("OK")
        app.click(N_SEND)
        self.assertEqual(app.text(N_SEND), "开始发送")
        app.sync()
        time.sleep(0.3)
        for b in app.boxes():   # at most the one pass that was under way
            b.answer("OK")
        app.no_box(0.5)

    def test_udp_file_goes_out_as_datagrams_of_520(self):
        app = self.app
        s = self.s
        data = bytes((i * 17 + 5) & 0xFF for i in range(1300))
        path = s.tdrive + "/net-send.bin"
        with open(path, "wb") as f:
            f.write(data)
        peer = self.udp(47022)
        app.click(N_TX_FILE)
        app.wait_box()
        app.file_dialog(r"T:\net-send.bin")
        app.sync()
        self.single(1300)
        self.assertEqual(peer.got(1300), data)
        self.assertEqual(peer.dgrams(), [520, 520, 260])

    def test_client_whose_server_went_away(self):
        app = self.app
        server = self.peer("tcp-server", self.s.PEER, 47030, first="listening")
        app.select(PROTOCOL, 2)
        app.ip_set(TARGET_IP, self.s.PEER)
        app.set_text(TARGET_PORT, "47030")
        app.click(SESSION)
        self.assertEqual(server.line(), "ready")
        app.wait_text(SESSION, "断开")
        app.set_text(N_TX, "hello")
        self.single(5)
        self.assertEqual(server.got(5), b"hello")
        server.say("close")
        app.wait_text(NET_STATUS, "网络状态：服务器已断开连接", timeout=5)
        app.click(N_SEND)
        self.warning("无网络连接，无法发送数据")
        app.wait_text(N_SEND, "发送")
        self.assertEqual(app.text(N_SENT), "5")

    def test_peer_that_stops_reading_then_the_session_closes(self):
        app = self.app
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        client = self.peer("tcp-client", self.s.ADDR, 8801, 4096)
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        client.say("pause")
        # Lines of text, so that the control takes them quickly.
        line = "".join(chr(0x30 + i % 40) for i in range(78)) + "\r\n"
        text = line * 2500   # 200000 bytes
        app.set_text(N_TX, text)
        app.click(N_SEND)
        # The window keeps answering while the job waits on the full window.
        time.sleep(1.0)
        sent = int(app.text(N_SENT))
        self.assertLess(sent, 200000)
        for _ in range(5):
            rt = app.sync(timeout_ms=2000)
            self.assertIsNotNone(rt)
            self.assertLess(rt, 500000)
        self.assertEqual(app.text(N_SEND), "停止发送")
        # The peer reads again: the rest goes out, nothing lost or doubled.
        client.say("resume")
        self.assertTrue(client.got(200000, 20) == text.encode(), "the peer did not get the text exactly")
        app.wait_text(N_SEND, "发送", timeout=10)
        self.assertEqual(app.text(N_SENT), "200000")
        # A loop job stopped by closing the session.
        app.set_text(N_TX, "tick")
        app.set_text(N_INTERVAL, "20")
        app.click(N_TX_LOOP)
        app.click(N_SEND)
        self.assertEqual(app.text(N_SEND), "停止发送")
        client.got(200000 + 8)
        app.click(SESSION)
        app.wait_text(SESSION, "监听")
        self.assertEqual(app.text(N_SEND), "开始发送")
        self.assertEqual((app.enabled(N_TX_LOOP), app.enabled(N_TX_FILE)), (True, True))
        app.no_box(0.3)


if __name__ == "__main__":
    rig.main()
