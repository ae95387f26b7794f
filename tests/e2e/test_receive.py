#!/usr/bin/env python3
"""linkbench receive path, end to end, through a real pty COM port and real
sockets: received bytes shown as text (zero bytes as 0x07 and listed) or as
hex, the stop and clear controls, the counters and their reset, a double-byte
character split across two chunks, every byte value arriving exactly on both
panes, the port read at once while the display is still taking the data in
(its counter never ahead of it), and network reads of 4096 bytes."""
import time
import unittest

import rig
import lb_ids as lb
from peers import SerialPaneCase, SendingPeer, wait_count

S_RX = lb.IDC_S_RX_AREA
S_RX_HEX = lb.IDC_S_RX_HEX
S_RX_STOP = lb.IDC_S_RX_STOP
S_RX_SAVE = lb.IDC_S_RX_SAVE
S_RX_CLEAR = lb.IDC_S_RX_CLEAR
S_SENT = lb.IDC_S_SENT
S_RECV = lb.IDC_S_RECV
S_RESET = lb.IDC_S_RESET
N_RX = lb.IDC_N_RX_AREA
N_RX_HEX = lb.IDC_N_RX_HEX
N_RX_STOP = lb.IDC_N_RX_STOP
N_RX_SAVE = lb.IDC_N_RX_SAVE
N_RX_CLEAR = lb.IDC_N_RX_CLEAR
N_SENT = lb.IDC_N_SENT
N_RECV = lb.IDC_N_RECV
N_RESET = lb.IDC_N_RESET
SESSION = lb.IDC_SESSION
PROTOCOL = lb.IDC_PROTOCOL
TARGET_IP = lb.IDC_TARGET_IP
TARGET_PORT = lb.IDC_TARGET_PORT
NET_STATUS = lb.IDC_NET_STATUS
WM_GETTEXTLENGTH = 0x000E


class SerialReceive(SerialPaneCase):
    def receive(self, data, counter):
        self.peer.write(data)
        wait_count(self.app, S_RECV, counter)

    def test_text_with_zero_bytes_then_hex(self):
        app = self.app
        self.receive(b"1\x002", 3)
        self.assertEqual(app.text(S_RX), "1\x072")
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "31 00 32 ")
        # In hex mode received bytes are appended as groups, the list untouched.
        self.receive(b"\x00\x07", 5)
        self.assertEqual(app.text(S_RX), "31 00 32 00 07 ")
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "1\x072\x07\x07")
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "31 00 32 00 07 ")

    def test_an_unlisted_07_stays_07_and_clear_leaves_the_list(self):
        app = self.app
        self.receive(b"\x00A", 2)
        app.click(S_RX_CLEAR)
        self.assertEqual(app.text(S_RX), "")
        # The list still holds offset 0: a stand-in put there reads as a zero.
        app.set_text(S_RX, "\x07")
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "00 ")
        app.click(S_RX_HEX)
        # Text appended to an empty display empties the list first.
        app.click(S_RX_CLEAR)
        self.receive(b"\x07B", 4)
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "07 42 ")

    def test_stop_display_counts_without_showing(self):
        app = self.app
        self.receive(b"abc", 3)
        app.click(S_RX_STOP)
        self.assertEqual([app.enabled(i) for i in (S_RX_HEX, S_RX_CLEAR, S_RX_SAVE)], [False] * 3)
        self.receive(b"defg", 7)
        app.sync()
        self.assertEqual(app.text(S_RX), "abc")
        app.click(S_RX_STOP)
        self.assertEqual([app.enabled(i) for i in (S_RX_HEX, S_RX_CLEAR, S_RX_SAVE)], [True] * 3)
        self.receive(b"h", 8)
        self.assertEqual(app.text(S_RX), "abch")

    def test_reset_restarts_both_counters_while_data_keeps_arriving(self):
        app = self.app
        self.receive(b"x" * 100, 100)
        app.set_text(lb.IDC_S_TX_AREA, "hi")
        app.click(lb.IDC_S_SEND)
        app.wait_text(S_SENT, "2")
        app.click(S_RESET)
        self.assertEqual((app.text(S_SENT), app.text(S_RECV)), ("0", "0"))
        self.receive(b"y" * 7, 7)
        self.assertEqual(app.text(S_SENT), "0")

    def test_double_byte_character_split_across_chunks(self):
        app = self.app
        self.receive(b"A\xd6", 2)
        self.assertEqual(app.text(S_RX), "A")
        self.receive(b"\xd0B", 4)
        self.assertEqual(app.text(S_RX), "A\u4e2dB")
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "41 D6 D0 42 ")

    def test_the_port_is_read_while_the_display_takes_the_data_in(self):
        # Wine's edit control takes text at some 0.1 MB/s: 256 KiB keep the
        # display busy for seconds, while the reader empties the port at once
        # (the pty pair holds some 64 KiB; a driver's queue only 1024 bytes).
        app = self.app
        data = bytes(0x21 + (i * 7) % 90 for i in range(256 * 1024))
        self.peer.write(data)
        self.assertLess(int(app.text(S_RECV)), len(data) // 2,
                        "the port was read only as fast as the display took the data in")
        # The counter shows what the display holds, never more.
        deadline = time.time() + 120
        while True:
            shown = int(app.text(S_RECV))
            self.assertLessEqual(shown, app.send(WM_GETTEXTLENGTH, 0, 0, ctl=S_RX), "counter ahead of the display")
            if shown == len(data) or time.time() > deadline:
                break
            time.sleep(0.1)
        self.assertEqual(app.text(S_RX), data.decode("ascii"))

    def test_every_byte_value_arrives_exactly(self):
        app = self.app
        data = bytes(range(256)) * 4
        app.click(S_RX_HEX)
        self.receive(data, len(data))
        self.assertEqual(app.text(S_RX), "".join("%02X " % b for b in data))
        # The same bytes shown as text and converted back.
        app.click(S_RX_HEX)
        app.click(S_RX_HEX)
        self.assertEqual(app.text(S_RX), "".join("%02X " % b for b in data))


class NetReceive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def start(self):
        app = self.s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(app.close)
        return app

    def peer(self, *argv):
        p = SendingPeer(self.s.peer_popen, *argv)
        self.addCleanup(p.stop)
        self.assertEqual(p.line(), "ready")
        return p

    def test_tcp_server_shows_hex_and_takes_reads_of_4096(self):
        app = self.start()
        app.click(SESSION)   # TCP server, listening on the adapter, port 8801
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        client = self.peer("tcp", self.s.ADDR, 8801)
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
        client.send(b"1\x002")
        wait_count(app, N_RECV, 3)
        self.assertEqual(app.text(N_RX), "1\x072")
        app.click(N_RX_HEX)
        self.assertEqual(app.text(N_RX), "31 00 32 ")
        big = bytes((i * 7) & 0xFF for i in range(4096))
        client.send(big)
        wait_count(app, N_RECV, 3 + 4096)
        self.assertEqual(app.text(N_RX), "31 00 32 " + "".join("%02X " % b for b in big))
        all_values = bytes(range(256))
        client.send(all_values)
        wait_count(app, N_RECV, 3 + 4096 + 256)
        self.assertTrue(app.text(N_RX).endswith("".join("%02X " % b for b in all_values)))

    def test_udp_datagrams_are_shown_in_order(self):
        app = self.start()
        app.select(PROTOCOL, 0)
        app.click(lb.IDC_LOCAL_PORT_BOX)   # a fixed local port: 8801
        self.assertEqual(app.text(lb.IDC_LOCAL_PORT), "8801")
        app.ip_set(TARGET_IP, self.s.PEER)
        app.click(SESSION)
        app.wait_text(NET_STATUS, lambda t: "UDP" in t)
        peer = self.peer("udp", self.s.ADDR, 8801, self.s.PEER)
        total = 0
        for i in range(5):
            peer.send(bytes([0x41 + i]) * 10 + b"\x00")
            total += 11
            wait_count(app, N_RECV, total)
        expected = "".join(chr(0x41 + i) * 10 + "\x07" for i in range(5))
        self.assertEqual(app.text(N_RX), expected)
        app.click(N_RX_HEX)
        self.assertEqual(app.text(N_RX),
                         "".join("%02X " % b for i in range(5) for b in bytes([0x41 + i]) * 10 + b"\x00"))


if __name__ == "__main__":
    rig.main()
