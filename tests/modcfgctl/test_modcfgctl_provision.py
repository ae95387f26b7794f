#!/usr/bin/env python3
"""The native `modcfgctl provision` against the module simulator, each in a
namespace of a private veth pair (netrig.py): modules arriving in batches,
resuming from the log, an occupied pool address and a module that already
holds the template, failures retried and left failed with Ctrl+C, an
exhausted pool, and the bad-input table (exit 2 and no datagram in the
simulator's log)."""
import csv
import io
import json
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netrig  # noqa: E402
from modsim_proc import mac_bytes  # noqa: E402

FACTORY_IP = "192.168.1.254"
POOL = "10.78.0.100-10.78.0.199"
GATEWAY = bytes([10, 78, 0, 254])
LOG_HEADER = ["time", "mac", "address", "name", "result", "detail"]


def ip_bytes(text):
    return bytes(int(p) for p in text.split("."))


def generated_mac(g):
    return "02:5A:51:00:%02X:%02X" % (g >> 8, g & 255)


class Provision(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = netrig.NetRig("p")
        cls.net.start()
        # The line's template: a module's record with the gateway moved off
        # the adapter's address, and a port setting of its own.
        golden = cls.net.modsim("--module", "name=Golden,ip=10.78.0.250,mac=02:5A:51:EE:00:01")
        cls.template = os.path.join(cls.net.tmp, "line-template.cfg")
        r = cls.net.tool("get", "02:5A:51:EE:00:01", "-o", cls.template)
        assert r.returncode == 0, r.stderr
        golden.stop()
        with open(cls.template, "rb") as f:
            rec = bytearray(f.read())
        rec[36:40] = GATEWAY
        rec[151:155] = (57600).to_bytes(4, "little")
        cls.tpl = bytes(rec)
        with open(cls.template, "wb") as f:
            f.write(cls.tpl)

    @classmethod
    def tearDownClass(cls):
        cls.net.stop()

    def tearDown(self):
        self.net.stop_sims()

    def path(self, name):
        p = os.path.join(self.net.tmp, name)
        if os.path.exists(p) and not os.path.isdir(p):
            os.remove(p)
        return p

    def provision(self, *args, log=None, timeout=120):
        argv = ["provision", "--from", self.template, "--ip-pool", POOL, "--interval-ms", "500", "--json"]
        if log:
            argv += ["--log", log]
        return self.net.tool(*(argv + list(args)), timeout=timeout)

    def lines(self, r):
        """The JSON lines of a run (each must parse alone), outcomes and summary."""
        out = [json.loads(line) for line in r.stdout.decode("utf-8").splitlines()]
        return [o for o in out if o["kind"] == "outcome"], [o for o in out if o["kind"] == "summary"]

    def read_log(self, log):
        with open(log, newline="") as f:
            text = f.read()
        self.assertTrue(text.endswith("\n"))
        rows = list(csv.reader(io.StringIO(text)))
        self.assertEqual(rows[0], LOG_HEADER)
        for row in rows[1:]:
            self.assertEqual(len(row), 6, row)
        return rows[1:]

    def assert_provisioned(self, sim, mac, address, name):
        """The module holds the template with its own identity, MAC, address and name."""
        rec = sim.record(mac)
        want = bytearray(self.tpl)
        want[0:5] = rec[0:5]
        want[26:32] = mac_bytes(mac)
        want[32:36] = ip_bytes(address)
        encoded = name.encode("gbk") + b"\0"
        want[5:5 + len(encoded)] = encoded
        self.assertEqual(rec, bytes(want), mac)

    def sent_to(self, sim, macs, since=0):
        """Requests after the first `since` that name one of the MACs."""
        wanted = {mac_bytes(m) for m in macs}
        return [q for _, q in sim.requests()[since:] if q[17:23] in wanted]

    def test_batches_get_consecutive_addresses_and_names(self):
        sim = self.net.modsim("--count", "30,ip=%s" % FACTORY_IP, "--arrive", "10:3000", "--reboot", "5000")
        log = self.path("batches.csv")
        start = time.time()
        r = self.provision("--name", "Line-{n:03}", "--count", "30", log=log)
        took = time.time() - start
        self.assertEqual(r.returncode, 0, r.stderr)
        outcomes, summary = self.lines(r)
        self.assertEqual(len(outcomes), 30)
        self.assertEqual({o["result"] for o in outcomes}, {"ok"})
        by_name = {o["name"]: o for o in outcomes}
        self.assertEqual(sorted(by_name), ["Line-%03d" % n for n in range(1, 31)])
        for n in range(1, 31):
            o = by_name["Line-%03d" % n]
            self.assertEqual(o["address"], "10.78.0.%d" % (99 + n))
            self.assertEqual(o["number"], n)
            self.assertEqual(o["detail"], "written and verified")
            self.assert_provisioned(sim, o["mac"], o["address"], o["name"])
        self.assertEqual(sorted(o["mac"] for o in outcomes), [generated_mac(g) for g in range(1, 31)])
        # The third batch arrives after 6 s: its restart and two rounds later all is done.
        self.assertLess(took, 6 + 5 + 2 * 0.5 + 3)
        self.assertEqual(summary[0]["done"], 30)
        self.assertEqual(summary[0]["stopped"], "count")
        rows = self.read_log(log)
        self.assertEqual(len(rows), 30)
        self.assertEqual([row[4] for row in rows], ["ok"] * 30)
        self.assertEqual({(row[1], row[2], row[3]) for row in rows},
                         {(o["mac"], o["address"], o["name"]) for o in outcomes})
        self.assertRegex(rows[0][0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")

    def test_a_stopped_run_resumes_from_its_log(self):
        sim = self.net.modsim("--count", "30,ip=%s" % FACTORY_IP, "--reboot", "3000")
        log = self.path("resume.csv")
        r = self.provision("--name", "R{n:02}", "--count", "12", log=log)
        self.assertEqual(r.returncode, 0, r.stderr)
        first, _ = self.lines(r)
        done = [o["mac"] for o in first]
        self.assertEqual(len(done), 12)
        n = len(sim.requests())
        r = self.provision("--name", "R{n:02}", "--count", "18", log=log)
        self.assertEqual(r.returncode, 0, r.stderr)
        second, _ = self.lines(r)
        self.assertEqual(len(second), 18)
        self.assertEqual({o["result"] for o in second}, {"ok"})
        self.assertFalse(set(done) & {o["mac"] for o in second})
        self.assertEqual(self.sent_to(sim, done, since=n), [])  # the 12 were not touched
        self.assertEqual(sorted(o["name"] for o in second), ["R%02d" % k for k in range(13, 31)])
        self.assertEqual(sorted(o["address"] for o in second), ["10.78.0.%d" % k for k in range(112, 130)])
        rows = self.read_log(log)
        self.assertEqual(len(rows), 30)
        self.assertEqual(len({row[1] for row in rows}), 30)
        self.assertIn("resuming after 12 modules done", r.stderr.decode())

    def test_an_occupied_address_is_skipped_and_a_templated_module_is_kept(self):
        kept = bytearray(self.tpl)
        kept[32:36] = ip_bytes("10.78.0.150")
        kept[5:10] = b"Kept\0"
        kept_file = self.path("kept.cfg")
        with open(kept_file, "wb") as f:
            f.write(kept)
        sim = self.net.modsim("--module", "name=Occ,ip=10.78.0.100,mac=02:5A:51:AA:00:01",
                              "--module", "name=Kept,mac=02:5A:51:AA:00:02,record=%s" % kept_file,
                              "--count", "2,ip=%s" % FACTORY_IP)
        log = self.path("occupied.csv")
        r = self.provision("--name", "Line-{n:03}", "--count", "4", log=log)
        self.assertEqual(r.returncode, 0, r.stderr)
        outcomes, summary = self.lines(r)
        by_mac = {o["mac"]: o for o in outcomes}
        self.assertEqual(by_mac["02:5A:51:AA:00:02"]["result"], "already")
        self.assertEqual(by_mac["02:5A:51:AA:00:02"]["address"], "10.78.0.150")
        self.assertEqual(by_mac["02:5A:51:AA:00:02"]["name"], "Kept")
        self.assertEqual([q[16] for q in self.sent_to(sim, ["02:5A:51:AA:00:02"])], [2])  # read, never written
        given = sorted(o["address"] for o in outcomes if o["result"] == "ok")
        self.assertEqual(given, ["10.78.0.101", "10.78.0.102", "10.78.0.103"])
        self.assertNotEqual(by_mac["02:5A:51:AA:00:01"]["address"], "10.78.0.100")
        self.assert_provisioned(sim, "02:5A:51:AA:00:01", by_mac["02:5A:51:AA:00:01"]["address"],
                                by_mac["02:5A:51:AA:00:01"]["name"])
        self.assertEqual((summary[0]["ok"], summary[0]["already"]), (3, 1))
        self.assertEqual(sorted(row[4] for row in self.read_log(log)), ["already", "ok", "ok", "ok"])

    def test_failed_modules_are_retried_then_left_failed_and_ctrl_c_exits_1(self):
        silent, bad = "02:5A:51:BB:00:01", "02:5A:51:BB:00:02"
        self.net.modsim("--module", "name=Silent,ip=%s,mac=%s,silent,for=get" % (FACTORY_IP, silent),
                        "--module", "name=Bad,ip=%s,mac=%s,corrupt=40,for=set" % (FACTORY_IP, bad),
                        "--module", "name=Good,ip=%s,mac=02:5A:51:BB:00:03" % FACTORY_IP)
        log = self.path("failures.csv")
        p = self.net.tool_popen("provision", "--from", self.template, "--ip-pool", POOL, "--interval-ms", "500",
                                "--retries", "1", "--log", log, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.time() + 60
        rows = []
        while time.time() < deadline:
            time.sleep(0.2)
            rows = self.read_log(log) if os.path.exists(log) and os.path.getsize(log) else []
            if sum(1 for row in rows if row[4] == "failed") >= 4 and any(row[4] == "ok" for row in rows):
                break
        time.sleep(2)  # rounds go on: nothing is tried a third time
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 1, err)
        rows = self.read_log(log)
        failed = {m: [row for row in rows if row[1] == m] for m in (silent, bad)}
        for m in (silent, bad):
            self.assertEqual([row[4] for row in failed[m]], ["failed", "failed"], rows)
        self.assertIn("reading the record: no answer from %s" % silent, failed[silent][0][5])
        self.assertEqual(failed[silent][0][2], "")  # it failed before it got an address
        self.assertIn("writing the record: the SetAll reply does not echo", failed[bad][0][5])
        self.assertEqual(failed[bad][0][2:4], failed[bad][1][2:4])  # the retry keeps address and name
        self.assertEqual([row[4] for row in rows if row[1] == "02:5A:51:BB:00:03"], ["ok"])
        text = out.decode()
        self.assertIn("stopped (interrupted): 1 modules done (1 ok, 0 already); failed attempts: 4;", text)
        self.assertIn("2 left failed: %s, %s" % (silent, bad), text)
        for line in text.splitlines()[:-3]:
            self.assertRegex(line, r"^\d\d:\d\d:\d\d  (ok|failed)\s+02:5A:51:BB:00:0\d  ")

    def test_an_exhausted_pool_stops_with_exit_1(self):
        self.net.modsim("--count", "3,ip=%s" % FACTORY_IP)
        log = self.path("exhausted.csv")
        r = self.net.tool("provision", "--from", self.template, "--ip-pool", "10.78.0.100-10.78.0.101",
                          "--interval-ms", "500", "--log", log)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("the pool 10.78.0.100-10.78.0.101 is exhausted", r.stderr.decode())
        self.assertIn("stopped (pool exhausted): 2 modules done", r.stdout.decode())
        self.assertEqual([row[4] for row in self.read_log(log)], ["ok", "ok"])

    def test_bad_input_exits_2_and_sends_nothing(self):
        def cfg(name, patch):
            rec = bytearray(self.tpl)
            patch(rec)
            path = self.path(name)
            with open(path, "wb") as f:
                f.write(rec)
            return path

        zero_gateway = cfg("zero-gw.cfg", lambda r: r.__setitem__(slice(36, 40), bytes([0, 0, 0, 1])))
        gw_in_pool = cfg("gw-in-pool.cfg", lambda r: r.__setitem__(slice(36, 40), ip_bytes("10.78.0.120")))
        odd_mask = cfg("odd-mask.cfg", lambda r: r.__setitem__(slice(40, 44), ip_bytes("255.0.255.0")))
        bad_log = self.path("bad-log.csv")
        with open(bad_log, "w") as f:
            f.write("time,mac,address,name,result,detail\nt,02:5A:51:00:00:01,10.78.0.100,N,maybe,x\n")
        log_dir = self.path("log-dir.csv")
        os.makedirs(log_dir, exist_ok=True)
        t = self.template
        cases = [
            (["--ip-pool", "10.78.0.199-10.78.0.100"], "written backwards"),
            (["--ip-pool", "10.78.0.100-10.78.1.20"], "not a range of one subnet"),
            (["--ip-pool", "10.78.0.100"], "is not FIRST-LAST"),
            (["--ip-pool", "10.78.0.0-10.78.0.10"], "network address 10.78.0.0"),
            (["--ip-pool", "10.78.0.200-10.78.0.255"], "broadcast address 10.78.0.255"),
            (["--ip-pool", "10.78.0.1-10.78.0.10"], "the adapter's own address 10.78.0.1"),
            (["--from", gw_in_pool], "holds the template's gateway 10.78.0.120"),
            (["--from", zero_gateway], "first octet 0 in gateway 0.0.0.1"),
            (["--from", odd_mask], "not a prefix mask"),
            (["--from", self.path("missing.cfg")], "cannot read"),
            (["--name", "Production-Line-{n:05}"], "up to 21 bytes in code page 936"),
            (["--name", "产线工位一二三四五{n:03}"], "up to 21 bytes in code page 936"),
            (["--name", "Line😀{n}"], "cannot be written in code page 936"),
            (["--name", "Line-{x}"], "unknown placeholder"),
            (["--name", "Line-{n"], "without its '}'"),
            (["--log", bad_log], "line 2: 'maybe' is not a result"),
            (["--log", log_dir], "cannot read the log"),
            (["--interval-ms", "0"], "--interval-ms"),
            (["--jobs", "0"], "--jobs"),
            (["--count", "0"], "--count"),
            (["--retries", "x"], "--retries"),
        ]
        sim = self.net.modsim("--count", "2,ip=%s" % FACTORY_IP)
        for extra, words in cases:
            with self.subTest(extra=extra):
                argv = ["provision", "--from", t, "--ip-pool", POOL]
                for k in range(0, len(extra), 2):
                    if extra[k] in argv:
                        argv[argv.index(extra[k]) + 1] = extra[k + 1]
                    else:
                        argv += extra[k:k + 2]
                r = self.net.tool(*argv)
                self.assertEqual(r.returncode, 2, (argv, r.stdout, r.stderr))
                self.assertIn(words, r.stderr.decode())
        for argv, words in ((["provision", "--ip-pool", POOL], "--from TEMPLATE.cfg is required"),
                            (["provision", "--from", t], "--ip-pool FIRST-LAST is required")):
            r = self.net.tool(*argv)
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn(words, r.stderr.decode())
        self.assertEqual(sim.requests(), [])
        with open(bad_log) as f:
            self.assertEqual(f.read().count("\n"), 2)  # a refused log is left as it was


if __name__ == "__main__":
    netrig.main()
