#!/usr/bin/env python3
"""linkbench transmit path on the network pane, end to end with real peers in
the session's namespaces: the link checks before and inside a send, CR LF
and chunking as UDP datagrams, every byte value over TCP, the non-hex warning
that holds a loop job on every pass, a client whose server went away, file
sends as datagrams, a peer that stops reading, and the session closing under
a running job."""
import time

import rig
import lb_ids as lb
from peers import LinkbenchCase, TakingPeer, every_byte, every_byte_hex, expect_box, single_send

N_TX = lb.IDC_N_TX_AREA
N_TX_HEX = lb.IDC_N_TX_HEX
N_TX_FILE = lb.IDC_N_TX_FILE
N_TX_NEWLINE = lb.IDC_N_TX_NEWLINE
N_TX_LOOP = lb.IDC_N_TX_LOOP
N_INTERVAL = lb.IDC_N_INTERVAL
N_SEND = lb.IDC_N_SEND
N_SENT = lb.IDC_N_SENT
SESSION = lb.IDC_SESSION
PROTOCOL = lb.IDC_PROTOCOL
LOCAL_PORT_BOX = lb.IDC_LOCAL_PORT_BOX
TARGET_IP = lb.IDC_TARGET_IP
TARGET_PORT = lb.IDC_TARGET_PORT
NET_STATUS = lb.IDC_NET_STATUS


class NetSend(LinkbenchCase):
    def peer(self, *argv, first="ready"):
        p = TakingPeer(self.s.peer_popen, *argv)
        self.addCleanup(p.stop)
        if first:
            self.assertEqual(p.line(), first)
        return p

    def warning(self, text, icon=None):
        expect_box(self, self.app, "警告", text, self.app.main, icon=icon)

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
        single_send(self.app, N_SEND, N_SENT, count)

    def test_refused_without_a_client_before_any_thread(self):
        app = self.app
        app.set_text(N_TX, "AB")
        app.click(N_SEND)   # no session at all
        self.warning("无客户端接入，无法发送数据", icon="warning")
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
        values = every_byte()
        app.click(N_TX_HEX)
        app.set_text(N_TX, every_byte_hex())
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
        self.warning("当前数据存在非16进制字符，已忽略！", icon="warning")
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
        self.warning("无网络连接，无法发送数据", icon="warning")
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
        # The window keeps answering while the job waits on the full window:
        # each round trip is answered (a window whose thread waited on the
        # job would not answer within the two seconds at all), quickly
        # enough for a loaded machine.
        time.sleep(1.0)
        sent = int(app.text(N_SENT))
        self.assertLess(sent, 200000)
        for _ in range(5):
            rt = app.sync(timeout_ms=2000)
            self.assertIsNotNone(rt)
            self.assertLess(rt, 1500000)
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
