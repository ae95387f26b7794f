#!/usr/bin/env python3
"""modcfg device search end to end: modcfg under Wine in the session's
namespace, the module simulator (tools/modsim) in the peer namespace. The
request bytes as a module sees them, the rows of the module list (once per
MAC, first reply's data, name and version placement, unicast and broadcast
replies), the end of a search about 2 seconds after the last datagram, a
trickle of foreign datagrams keeping it alive, malformed replies, a second
click while busy, a bind error, the trace line, closing during a search."""
import os
import re
import subprocess
import time
import unittest

import rig
import mc_ids as mc
from modsim_proc import PeerModsim as Modsim, modsim_path

SEARCH, LIST, ADAPTER, STATUS = mc.IDC_SEARCH, mc.IDC_MODULE_LIST, mc.IDC_ADAPTER, mc.IDC_STATUS
WM_COMMAND = 0x0111
EN_PREFIX = "Operation Status:"
FINISHED = EN_PREFIX + "Searching Finished!"
SEARCH_REQUEST = b"ZQ7730_CFG_FLAG\x00\x04" + bytes(268)


def search_and_wait(test, app, timeout=15):
    """Clicks Search; returns the seconds until the closing text."""
    app.click(SEARCH)
    start = time.time()
    app.wait_text(STATUS, FINISHED, timeout=timeout)
    return time.time() - start


class ModcfgSearch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def start(self, locale="en_US.UTF-8", **kw):
        app = self.s.start("modcfg", locale=locale, **kw)
        self.addCleanup(app.close)
        return app

    def test_simulator_refuses_to_run_outside_a_private_namespace(self):
        # Without --bind it refuses anywhere; with it, it refuses in the
        # machine's own network namespace (it would answer real traffic there).
        for argv in ([modsim_path(self.s)], [modsim_path(self.s), "--bind", "127.0.0.1"]):
            r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
            self.assertEqual(r.returncode, 2, argv)
            self.assertNotIn(b"ready", r.stdout)
        r = self.s.peer_run([modsim_path(self.s), "--bind", "10.200.0.1"], timeout=10)
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"no interface of this namespace has the address", r.stderr)

    def test_rows_request_bytes_and_second_click(self):
        mods = [
            # name 'A','B',0 with data length 10: version at packet offset 40
            "--module", "name=AB,ip=10.20.30.40,mac=0A:1B:FF:00:9C:01,ver=99,datalen=10,for=search",
            # the same MAC again, heard later: the first reply's row stays
            "--module", "name=Later,ip=10.20.30.41,mac=0A:1B:FF:00:9C:01,ver=7",
            # the same address as the first, another MAC: a row of its own
            "--module", "name=Twin,ip=10.20.30.40,mac=02:5A:51:00:00:02,ver=3",
            # replies to the broadcast address are received as well
            "--module", "name=Bcast,ip=10.20.30.43,mac=02:5A:51:00:00:03,ver=4,reply=broadcast",
            # three copies of one reply: one row
            "--module", "name=Dup,ip=10.20.30.44,mac=02:5A:51:00:00:04,ver=5,dup=3",
        ]
        with Modsim(self.s, "--lead", "300", "--pace", "150", *mods) as sim:
            app = self.start()
            self.assertEqual(app.text(STATUS), EN_PREFIX)
            app.click(SEARCH)
            app.wait_text(STATUS, EN_PREFIX + "Searching Device.....")
            self.assertFalse(app.enabled(SEARCH))
            self.assertFalse(app.enabled(ADAPTER))
            # A click that reaches the handler while the exchange runs does
            # nothing (no second request, no cleared list).
            app.wait_until(lambda: len(app.lv_rows(LIST)) >= 2, what="first rows")
            app.post(WM_COMMAND, SEARCH, 0)
            app.wait_text(STATUS, FINISHED, timeout=10)
            self.assertEqual(app.lv_rows(LIST), [
                ["AB", "10.20.30.40", "0A:1B:FF:00:9C:01", "99"],
                ["Twin", "10.20.30.40", "02:5A:51:00:00:02", "3"],
                ["Bcast", "10.20.30.43", "02:5A:51:00:00:03", "4"],
                ["Dup", "10.20.30.44", "02:5A:51:00:00:04", "5"],
            ])
            self.assertTrue(app.enabled(SEARCH))
            self.assertTrue(app.enabled(ADAPTER))
            reqs = sim.requests()
            self.assertEqual(len(reqs), 1, reqs)
            self.assertEqual(reqs[0][0], "%s:60000" % self.s.ADDR)
            self.assertEqual(reqs[0][1], SEARCH_REQUEST)

            # The next search clears the rows at once and sends a request
            # with no byte of the last one.
            app.click(SEARCH)
            self.assertEqual(app.lv_rows(LIST), [])
            app.wait_text(STATUS, FINISHED, timeout=10)
            self.assertEqual(len(app.lv_rows(LIST)), 4)
            reqs = sim.requests()
            self.assertEqual([r[1] for r in reqs], [SEARCH_REQUEST] * 2)

    def test_silence_trickle_and_malformed_replies(self):
        app = self.start()
        # Nobody answers: an empty list, finished after four receive
        # time-outs of 500 ms (the count of them is the exchange engine's,
        # unit-tested; here the lower bound is what the wait needs, the upper
        # one leaves room for a loaded machine).
        with Modsim(self.s) as sim:
            took = search_and_wait(self, app)
            self.assertEqual(app.lv_rows(LIST), [])
            self.assertGreater(took, 1.8)
            self.assertLess(took, 6)
            self.assertEqual(len(sim.requests()), 1)
        # Foreign datagrams 1.5 s apart keep the search alive: 4 of them,
        # then four time-outs.
        with Modsim(self.s, "--foreign", "4:1500") as sim:
            took = search_and_wait(self, app, timeout=20)
            self.assertEqual(sim.stats().get("foreign"), 4)
            self.assertGreater(took, 4 * 1.5 + 1.8)
            self.assertLess(took, 4 * 1.5 + 6)
        # Malformed replies, 100 ms apart: a short datagram reads as padded
        # with zeros, other codes are ignored, data length 255 shows no
        # version, an over-long datagram is a receive error that ends the
        # search (the module after it is never listed).
        mods = [
            "--module", "name=Good,ip=10.1.1.1,mac=02:00:00:00:00:01,ver=1",
            "--module", "name=Other,ip=10.1.1.2,mac=02:00:00:00:00:02,code=0x85",
            "--module", "name=Short,ip=10.1.1.3,mac=02:00:00:00:00:03,ver=3,trunc=36",
            "--module", "name=Full,ip=10.1.1.4,mac=02:00:00:00:00:04,ver=4,datalen=255",
            "--module", "name=Huge,ip=10.1.1.5,mac=02:00:00:00:00:05,overlong=286",
            "--module", "name=After,ip=10.1.1.6,mac=02:00:00:00:00:06",
        ]
        with Modsim(self.s, "--pace", "100", *mods):
            took = search_and_wait(self, app)
            self.assertEqual(app.lv_rows(LIST), [
                ["Good", "10.1.1.1", "02:00:00:00:00:01", "1"],
                ["Sh", "10.1.1.3", "02:00:00:00:00:03", "0"],
                ["Full", "10.1.1.4", "02:00:00:00:00:04", ""],
            ])
            # Ended by the error, not by time-outs: the module after it would
            # have answered 0.1 s later, and the time-outs after that would
            # have taken two seconds more (it is not listed either).
            self.assertLess(took, 2.4)

    def test_bind_error_then_search_works_again(self):
        app = self.start()
        # Another program holds the adapter's port 60000.
        holder = self.s.host_popen(["python3", "-c",
                                    "import socket,sys,time\n"
                                    "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                                    "s.bind(('%s',60000)); print('bound', flush=True); time.sleep(60)" % self.s.ADDR],
                                   stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"bound")
            app.click(SEARCH)
            app.wait_text(STATUS, EN_PREFIX + "bind error : 10048")
            self.assertTrue(app.enabled(SEARCH))
            self.assertTrue(app.enabled(ADAPTER))
        finally:
            holder.kill()
            holder.wait()
        with Modsim(self.s, "--module", "name=Back,ip=10.9.9.9,mac=02:00:00:00:09:09"):
            search_and_wait(self, app)
            self.assertEqual([r[0] for r in app.lv_rows(LIST)], ["Back"])

    def test_trace_line_chinese_texts_and_close_while_searching(self):
        err = os.path.join(self.s.tmp, "modcfg-trace-%d.txt" % os.getpid())
        link = self.s.host_run(["ip", "-o", "link", "show", self.s.veth]).stdout.decode()
        mac = re.search(r"link/ether ([0-9a-f:]{17})", link).group(1).upper()
        with Modsim(self.s, "--module", "name=Slow,ip=10.3.3.3,mac=02:00:00:00:03:03,delay=300",
                    "--foreign", "20:200"):
            app = self.start(locale="zh_CN.UTF-8", debug="+debugstr", stderr_path=err)
            app.click(SEARCH)
            app.wait_text(STATUS, "操作状态:正在搜索设备.....")
            app.wait_until(lambda: app.lv_rows(LIST), what="a row")
            self.assertEqual(app.lv_rows(LIST)[0][:3], ["Slow", "10.3.3.3", "02:00:00:00:03:03"])
            # Close the dialog while the worker runs (foreign traffic keeps it
            # busy): the program ends cleanly.
            app.syscommand(0xF060)
            self.assertEqual(app.wait_exit(10), 0)
        with open(err, "rb") as f:
            trace = f.read().decode("utf-8", "replace")
        self.assertIn("ip:%s\\t\\tmac: %s" % (self.s.ADDR, mac), trace.replace("\t", "\\t"))


if __name__ == "__main__":
    rig.main()
