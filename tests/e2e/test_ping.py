#!/usr/bin/env python3
"""linkbench Ping tool, end to end: dialog 121 opened from the main window,
runs against 127.0.0.1 and the peer namespace (which answer), against a
silent address of the link (with and without other ICMP traffic reaching the
raw socket), without a raw socket, with a blank address, stopped during a run,
and the requests on the wire as seen by raw sockets in both namespaces."""
import json
import re
import subprocess
import threading
import time
import unittest

import rig
import lb_ids as lb
from peers import SharedLinkbenchCase

WM_COMMAND, WM_SYSCOMMAND, SC_CLOSE = 0x0111, 0x0112, 0xF060
ES_MULTILINE, ES_READONLY, WS_VSCROLL = 0x4, 0x800, 0x200000
WS_CAPTION, WS_SYSMENU, WS_EX_CLIENTEDGE = 0xC00000, 0x80000, 0x200
BS_TYPEMASK, BS_DEFPUSHBUTTON = 0xF, 0x1

SILENT = "10.77.0.9"            # on the link, given a neighbour entry, never answers
SILENT_MAC = "02:00:00:77:00:09"

HEADER = "正在 ping %s 具有 64 字节的数据：\r\n"
TIMEOUT = "请求超时，接收失败。\r\n"
SEND_FAILED = "发送失败。\r\n"
STATS = "\r\n%s 的 统计信息：\r\n\t数据包：已发送 = %d，已接收 = %d，丢包 = %d\r\n\r\n\r\n"
REPLY = re.compile(r"来自 (\d+\.\d+\.\d+\.\d+) 的回复：字节=64  时间(<1|=\d+) ms\r\n")

# A raw ICMP socket that prints every ICMP packet it receives as a JSON line
# (after "ready"): source, destination, IP length, type, code, identifier,
# sequence, time stamp, whether the checksum verifies, the data bytes and
# when it came ("t", seconds of the machine's clock). Given a device, it
# reads that link instead, in both directions (packets to an address where
# nothing answers never reach a socket of the peer).
SNIFFER = r"""
import json, socket, struct, sys, time
if len(sys.argv) > 1:
    # Every protocol: only such a socket also sees the packets sent.
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0003))
    s.bind((sys.argv[1], 0x0003))
else:
    s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
print("ready", flush=True)
while True:
    p = s.recv(65535)
    t = time.time()
    if len(sys.argv) > 1:
        if p[12:14] != b"\x08\x00":
            continue
        p = p[14:]
    if len(p) < 20 or p[9] != 1:
        continue
    ihl = (p[0] & 15) * 4
    m = p[ihl:]
    total = 0
    for i in range(0, len(m) - 1, 2):
        total += (m[i] << 8) | m[i + 1]
    if len(m) % 2:
        total += m[-1] << 8
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    rec = {"src": socket.inet_ntoa(p[12:16]), "dst": socket.inet_ntoa(p[16:20]), "len": len(p), "icmp_len": len(m),
           "type": m[0], "code": m[1], "checksum_ok": total == 0xFFFF, "t": t}
    if len(m) >= 12:
        rec["id"], rec["seq"], rec["stamp"] = struct.unpack("<HHI", m[4:12])
        rec["data"] = m[12:].hex()
    print(json.dumps(rec), flush=True)
"""

# Another program's pings: echo requests with 36 data bytes (so that the
# replies are 64-byte packets, as the tool's own are) to the peer, ten a
# second, with a foreign identifier and the tool's sequence numbers 0 to 3.
NOISE = r"""
import socket, struct, sys, time
ident = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
seq = 0
while True:
    body = struct.pack("<HHI", ident, seq % 4, 0) + b"\x45" * 32
    m = bytearray(b"\x08\x00\x00\x00" + body)
    total = sum((m[i] << 8) | m[i + 1] for i in range(0, len(m), 2))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    struct.pack_into("!H", m, 2, ~total & 0xFFFF)
    s.sendto(bytes(m), (sys.argv[2], 0))
    seq += 1
    time.sleep(0.1)
"""


class Capture:
    """A Linux process in a namespace whose output lines are collected."""

    def __init__(self, popen, argv):
        self.proc = popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.lines = []
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode().strip()
            if line == "ready":
                self.ready.set()
            elif line:
                self.lines.append(json.loads(line))

    def records(self):
        return list(self.lines)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=5)
        self.thread.join(timeout=5)
        self.proc.stdout.close()


class PingSteps:
    """What a user does with the tool, on the program in self.app."""

    app = None
    s = None

    def sniff(self, where):
        """A sniffer in the peer or the host namespace, or ("link") on the
        host's end of the link to the peer."""
        popen = self.s.peer_popen if where == "peer" else self.s.host_popen
        c = Capture(popen, ["python3", "-u", "-c", SNIFFER] + ([self.s.veth] if where == "link" else []))
        self.addCleanup(c.stop)
        self.assertTrue(c.ready.wait(10), "sniffer in the %s namespace did not start" % where)
        return c

    def open_ping(self, address, via="button"):
        """Puts `address` into the main window's target field and opens the
        Ping tool; checks that it took the address over."""
        app = self.app
        app.ip_set(lb.IDC_TARGET_IP, address)
        if via == "menu":
            app.menu(lb.IDM_PING)
        else:
            app.click(lb.IDC_PING)
        dlg = app.wait_dialog("Ping工具")
        if via == "menu":
            self.assertEqual(app.checked(lb.IDC_PING), 1, "the menu checks the Ping box before the dialog")
        self.assertEqual(app.ip_get(lb.IDC_PING_ADDRESS, win=dlg), address)
        return dlg

    def close_ping(self, dlg, how="exit"):
        app = self.app
        if how == "exit":
            app.click(lb.IDC_PING_EXIT, win=dlg)
        else:
            app.post(WM_SYSCOMMAND, SC_CLOSE, 0, win=dlg)
        app.wait_until(lambda: not any(b.hwnd == dlg for b in app.boxes()), timeout=3, what="Ping dialog closed")
        app.sync()
        self.assertEqual((app.checked(lb.IDC_PING), app.enabled(lb.IDC_PING)), (0, True),
                         "the Ping box cleared and usable after the dialog")

    def run_ping(self, dlg, timeout=9, long_run=True):
        """Clicks "Ping" and follows the output until the statistics are
        there and the Ping button is enabled again. Returns the new output and, for each
        new line, when it appeared (seconds after the click)."""
        app = self.app
        before = app.text(lb.IDC_PING_OUTPUT, win=dlg)
        app.click(lb.IDC_PING_START, win=dlg)
        start = time.time()
        seen, times, disabled, slowest, reads = 0, [], False, 0.0, 0
        deadline = start + timeout
        while True:
            asked = time.time()
            text = app.text(lb.IDC_PING_OUTPUT, win=dlg)
            slowest = max(slowest, time.time() - asked)
            reads += 1
            self.assertTrue(text.startswith(before), "output is only appended to")
            new = text[len(before):]
            lines = new.count("\r\n")
            while seen < lines:
                times.append(time.time() - start)
                seen += 1
            enabled = app.enabled(lb.IDC_PING_START, win=dlg)
            disabled = disabled or not enabled
            if enabled and "统计信息" in new:
                if long_run:
                    self.assertTrue(disabled, "Ping is disabled while a run is going")
                    # The run waits up to a second at a time on its own
                    # thread; the dialog answers all along. A dialog whose
                    # thread took part in those waits would answer about once
                    # a second; one that answers gives many reads a second,
                    # even on a loaded machine.
                    rate = reads / (time.time() - start)
                    self.assertGreater(rate, 3, "the dialog stopped answering during the run (%.1f reads a second, "
                                                "slowest %.2f s)" % (rate, slowest))
                return new, times
            self.assertLess(time.time(), deadline, "run did not end; output so far %r" % new)
            time.sleep(0.02)

    def assert_apart(self, times, low, high, what):
        """Times (seconds) follow each other at gaps within [low, high]."""
        gaps = [b - a for a, b in zip(times, times[1:])]
        for g in gaps:
            self.assertTrue(low <= g <= high, "%s: gaps %r" % (what, gaps))

    def answered(self, output, destination, source):
        self.assertTrue(output.startswith(HEADER % destination), output)
        body = output[len(HEADER % destination):]
        replies = list(REPLY.finditer(body))
        self.assertEqual(len(replies), 4, output)
        self.assertEqual(replies[0].start(), 0, output)
        for a, b in zip(replies, replies[1:]):
            self.assertEqual(a.end(), b.start(), output)
        self.assertEqual({m.group(1) for m in replies}, {source})
        self.assertEqual(body[replies[-1].end():], STATS % (source, 4, 4, 0))

    def loopback_run(self, dlg, before):
        """A run to 127.0.0.1, which answers, in the open dialog: checks the
        run's output and that the dialog's output is `before` followed by it;
        returns the run's output."""
        self.app.ip_set(lb.IDC_PING_ADDRESS, "127.0.0.1", win=dlg)
        out, _ = self.run_ping(dlg)
        self.answered(out, "127.0.0.1", "127.0.0.1")
        self.assertEqual(self.app.text(lb.IDC_PING_OUTPUT, win=dlg), before + out)
        return out

    def requests(self, capture, dst, ident):
        return [r for r in capture.records() if r["type"] == 8 and r["dst"] == dst and r.get("id") == ident]


class PingTool(PingSteps, SharedLinkbenchCase):
    def test_dialog_template(self):
        app = self.app
        dlg = self.open_ping("10.77.0.2")
        try:
            me = app.state(win=dlg)
            self.assertEqual(me["text"], "Ping工具")
            self.assertEqual(me["style"] & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU)
            kids = {c["id"]: c for c in app.children(win=dlg)}
            cw, ch = app.client_size(win=dlg)
            sx, sy = cw / 315.0, ch / 198.0
            expected = {
                lb.IDC_PING_ADDRESS: ("SysIPAddress32", None, (48, 17, 100, 15)),
                lb.IDC_PING_START: ("Button", "Ping", (174, 16, 50, 18)),
                lb.IDC_PING_EXIT: ("Button", "退出", (241, 16, 50, 18)),
                lb.IDC_PING_OUTPUT: ("Edit", "", (7, 43, 301, 148)),
            }
            for cid, (cls, text, (x, y, w, h)) in expected.items():
                c = kids[cid]
                self.assertEqual(c["cls"].lower(), cls.lower(), cid)
                if text is not None:
                    self.assertEqual(c["text"], text, cid)
                for got, want in ((c["x"], x * sx), (c["y"], y * sy), (c["w"], w * sx), (c["h"], h * sy)):
                    self.assertLessEqual(abs(got - want), 2, "rectangle of %d: %r" % (cid, c))
            label = [c for c in kids.values() if c["text"] == "IP地址"]
            self.assertEqual(len(label), 1)
            self.assertLessEqual(abs(label[0]["x"] - 18 * sx), 2)
            self.assertEqual(kids[lb.IDC_PING_START]["style"] & BS_TYPEMASK, BS_DEFPUSHBUTTON)
            self.assertNotEqual(kids[lb.IDC_PING_EXIT]["style"] & BS_TYPEMASK, BS_DEFPUSHBUTTON)
            out = kids[lb.IDC_PING_OUTPUT]
            self.assertEqual(out["style"] & (ES_MULTILINE | ES_READONLY | WS_VSCROLL),
                             ES_MULTILINE | ES_READONLY | WS_VSCROLL)
            self.assertTrue(out["exstyle"] & WS_EX_CLIENTEDGE)
            self.assertTrue(kids[lb.IDC_PING_START]["enabled"])
        finally:
            self.close_ping(dlg, how="close box")

    def test_answering_addresses_two_runs_in_a_row(self):
        app = self.app
        ident = app.pid & 0xFFFF
        peer_side = self.sniff("peer")
        host_side = self.sniff("host")
        dlg = self.open_ping(self.s.PEER, via="menu")
        try:
            # First run: the peer namespace answers.
            out1, _ = self.run_ping(dlg)
            self.answered(out1, self.s.PEER, self.s.PEER)
            # Second run in the same dialog, to 127.0.0.1, where the raw socket
            # sees its own request before the reply.
            self.loopback_run(dlg, out1)
        finally:
            self.close_ping(dlg)

        # On the wire: four 44-byte requests per run, sequence 0 to 3 each
        # time, the process id as identifier, valid checksums, 32 bytes of
        # 0x45 and millisecond time stamps about a second apart; each reply
        # came at once and was followed by the one-second pause, so the
        # requests go out a second apart (measured where they arrive, with
        # room for a loaded machine; the pause makes the lower bound).
        for capture, dst in ((peer_side, self.s.PEER), (host_side, "127.0.0.1")):
            reqs = self.requests(capture, dst, ident)
            self.assertEqual([r["seq"] for r in reqs], [0, 1, 2, 3], "requests to %s: %r" % (dst, reqs))
            for r in reqs:
                self.assertEqual((r["icmp_len"], r["len"], r["code"], r["checksum_ok"]), (44, 64, 0, True), r)
                self.assertEqual(r["data"], "45" * 32)
            stamps = [r["stamp"] for r in reqs]
            gaps = [(b - a) & 0xFFFFFFFF for a, b in zip(stamps, stamps[1:])]
            self.assertTrue(all(900 <= g <= 1600 for g in gaps), "time stamp steps %r" % gaps)
            self.assert_apart([r["t"] for r in reqs], 0.9, 2.5, "requests to %s" % dst)

    def test_silent_address_also_amid_other_pings(self):
        app = self.app
        ident = app.pid & 0xFFFF
        dev = self.s.veth
        r = self.s.host_run(["ip", "neigh", "replace", SILENT, "lladdr", SILENT_MAC, "dev", dev, "nud", "permanent"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.addCleanup(self.s.host_run, ["ip", "neigh", "del", SILENT, "dev", dev])
        host_side = self.sniff("host")
        link = self.sniff("link")
        dlg = self.open_ping(SILENT)
        try:
            out, _ = self.run_ping(dlg)
            self.assertEqual(out, HEADER % SILENT + TIMEOUT * 4 + STATS % (SILENT, 4, 0, 4))
            # Again, while another program pings the peer: its 64-byte echo
            # replies reach the tool's raw socket but are not this run's
            # answer, so the silent address is still reported as silent.
            noise_id = (ident ^ 0x5A5A) & 0xFFFF
            noise = self.s.host_popen(["python3", "-c", NOISE, str(noise_id), self.s.PEER],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                out2, _ = self.run_ping(dlg)
            finally:
                noise.kill()
                noise.wait(timeout=5)
            self.assertEqual(out2, HEADER % SILENT + TIMEOUT * 4 + STATS % (SILENT, 4, 0, 4))
            self.assertEqual(app.text(lb.IDC_PING_OUTPUT, win=dlg), out + out2)
        finally:
            self.close_ping(dlg)
        foreign = [r for r in host_side.records()
                   if r["type"] == 0 and r.get("id") == noise_id and r["len"] == 64 and r["src"] == self.s.PEER]
        self.assertGreaterEqual(len(foreign), 20, "the other program's replies did arrive")
        # Each request waited out its full second before the next went out
        # (on the link, with room for a loaded machine).
        reqs = self.requests(link, SILENT, ident)
        self.assertEqual([r["seq"] for r in reqs], [0, 1, 2, 3] * 2)
        self.assert_apart([r["t"] for r in reqs[:4]], 0.9, 2.5, "time-outs")
        self.assert_apart([r["t"] for r in reqs[4:]], 0.9, 2.5, "time-outs amid other pings")

    def test_blank_address(self):
        app = self.app
        dlg = self.open_ping("10.77.0.2")
        try:
            app.ip_clear(lb.IDC_PING_ADDRESS, win=dlg)
            self.assertIsNone(app.ip_get(lb.IDC_PING_ADDRESS, win=dlg))
            app.click(lb.IDC_PING_START, win=dlg)
            box = app.wait_box(caption="错误")
            self.assertEqual(box.text, "IP地址输入有误，请重新输入。")
            self.assertEqual(box.owner, dlg)
            self.assertEqual(rig.box_icon(app, box), "error")
            self.assertEqual([i for i, _ in box.buttons], [1], box)
            box.answer("OK")
            app.wait_until(lambda: app.enabled(lb.IDC_PING_START, win=dlg), timeout=3, what="Ping enabled again")
            self.assertEqual(app.text(lb.IDC_PING_OUTPUT, win=dlg), "")
            # A run afterwards works as usual.
            self.loopback_run(dlg, "")
        finally:
            self.close_ping(dlg)

    def test_exit_during_a_run(self):
        app = self.app
        ident = app.pid & 0xFFFF
        peer_side = self.sniff("peer")
        dlg = self.open_ping(self.s.PEER)
        app.click(lb.IDC_PING_START, win=dlg)
        app.wait_text(lb.IDC_PING_OUTPUT, lambda t: REPLY.search(t) is not None, timeout=3, win=dlg)
        # Enter while the Ping button is disabled reaches the dialog as IDOK,
        # which does nothing: the dialog stays and the run goes on.
        app.post(0x111, 1, 0, win=dlg)
        app.sync(win=dlg)
        self.assertTrue(any(b.hwnd == dlg for b in app.boxes()), "Enter during a run leaves the dialog open")
        self.assertFalse(app.enabled(lb.IDC_PING_START, win=dlg))
        t0 = time.time()
        self.close_ping(dlg)
        # A dialog that waited for the run would close only after its three
        # remaining passes, three seconds or more.
        self.assertLess(time.time() - t0, 2.5, "退出 closes the dialog without waiting for the run")
        # Open the tool again at once and run: the stopped run finishes its
        # pass without another request, and nothing of it shows in the new
        # dialog, which holds exactly its own run.
        dlg = self.open_ping(self.s.PEER)
        try:
            self.assertEqual(app.text(lb.IDC_PING_OUTPUT, win=dlg), "")
            out, _ = self.run_ping(dlg)
            self.answered(out, self.s.PEER, self.s.PEER)
            self.assertEqual(app.text(lb.IDC_PING_OUTPUT, win=dlg), out)
        finally:
            self.close_ping(dlg)
        time.sleep(0.3)
        seqs = [r["seq"] for r in self.requests(peer_side, self.s.PEER, ident)]
        self.assertEqual(seqs, [0, 0, 1, 2, 3], "the stopped run sent no more requests")


class PingWithoutRawSocket(PingSteps, unittest.TestCase):
    def test_every_send_fails(self):
        self.s = rig.Session.get()
        # The test build whose raw socket cannot be opened (the shipped
        # program reads no switch for it).
        self.app = self.s.start("linkbench_no_raw_socket", locale="zh_CN.UTF-8")
        try:
            dlg = self.open_ping(self.s.PEER)
            out, times = self.run_ping(dlg, long_run=False)
            self.assertEqual(out, HEADER % self.s.PEER + SEND_FAILED * 4 + STATS % (self.s.PEER, 0, 0, 0))
            # After a failed send the next request follows at once; a wait of
            # a receive time-out after each would take three seconds.
            self.assertLess(times[-1] - times[0], 1.5, "failed sends follow each other at once: %r" % times)
            self.close_ping(dlg)
        finally:
            self.app.close()


if __name__ == "__main__":
    rig.main()
