#!/usr/bin/env python3
"""linkbench receive display at its limit, end to end: a TCP peer streams a
little more than 1 MiB of text into the network display, which stops growing
at 1,048,576 characters while the received counter counts every byte; later
chunks are counted and refused, and clearing the display makes room again."""
import unittest

import rig
import lb_ids as lb
from peers import ScriptPeer, wait_count

N_RX = lb.IDC_N_RX_AREA
N_RX_CLEAR = lb.IDC_N_RX_CLEAR
N_RECV = lb.IDC_N_RECV
SESSION = lb.IDC_SESSION
NET_STATUS = lb.IDC_NET_STATUS
WM_GETTEXTLENGTH = 0x000E

# Lines of text, which the edit control takes quickly.
SENDER = r'''
import socket, sys
s = socket.create_connection((sys.argv[1], 8801), timeout=10)
print("ready", flush=True)
line = bytes(0x30 + i % 40 for i in range(62)) + b"\r\n"
for cmd in sys.stdin:
    n = int(cmd)
    s.sendall((line * (n // 64 + 1))[:n])
    print("sent", flush=True)
'''


class DisplayLimit(unittest.TestCase):
    def test_full_display_refuses_text_and_the_counter_goes_on(self):
        s = rig.Session.get()
        app = s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(app.close)
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
        p = ScriptPeer(s.peer_popen, SENDER, [s.ADDR])
        self.addCleanup(p.stop)
        self.assertEqual(p.line(), "ready")
        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)

        def send(n):
            self.assertEqual(p.say("%d" % n, timeout=120), "sent")

        total = 1048576 + 5000
        send(total)
        wait_count(app, N_RECV, total, timeout=120)

        def length():
            return app.send(WM_GETTEXTLENGTH, 0, 0, ctl=N_RX)
        self.assertEqual(length(), 1048576)
        send(300)
        total += 300
        wait_count(app, N_RECV, total)
        self.assertEqual(length(), 1048576)
        # Cleared, the display takes text again.
        app.click(N_RX_CLEAR)
        self.assertEqual(length(), 0)
        send(64)
        wait_count(app, N_RECV, total + 64)
        self.assertEqual(app.text(N_RX), "".join(chr(0x30 + i % 40) for i in range(62)) + "\r\n")


if __name__ == "__main__":
    rig.main()
