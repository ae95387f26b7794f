#!/usr/bin/env python3
"""modcfgctl.exe, the Windows build of the command-line module tool, under
Wine in the session's namespace against the module simulator in the peer
namespace: adapters, search (unicast and broadcast replies), get, set with
verification across the module's restart, a busy port, a .cfg written by
`get -o` that modcfg.exe loads and shows, and `provision` of a small pool
stopped by Ctrl+C (the console control event, which Wine raises for SIGINT)."""
import csv
import json
import os
import signal
import struct
import subprocess
import time
import unittest

import rig
import mc_ids as mc
from modsim_proc import PeerModsim, mac_bytes

MAC1 = "02:5A:51:3D:00:01"
MAC2 = "02:5A:51:3D:00:02"
SEARCH_REQUEST = b"ZQ7730_CFG_FLAG\x00\x04" + bytes(268)
TEMPLATE_IP = "10.77.0.250"
WINE_POOL = "10.77.0.100-10.77.0.120"


class ModcfgctlUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()
        cls.exe = cls.s.exe("modcfgctl")

    def sim(self, *args):
        sim = PeerModsim(self.s, *args)
        self.addCleanup(sim.stop)
        return sim

    def tool(self, *args, code=0, locale="zh_CN.UTF-8"):
        r = self.s.wine_run(self.exe, [str(a) for a in args], locale=locale, timeout=120)
        self.assertEqual(r.returncode, code,
                         (args, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")))
        return r.stdout.decode("utf-8").replace("\r\n", "\n"), r.stderr.decode("utf-8", "replace")

    def adapter_mac(self):
        return self.s.host_run(["cat", "/sys/class/net/%s/address" % self.s.veth]).stdout.decode().strip().upper()

    def test_adapters_and_search(self):
        sim = self.sim("--module", "name=Uni,ip=10.20.30.40,mac=%s,ver=9" % MAC1,
                       "--module", "name=Bcast,ip=10.20.30.41,mac=%s,ver=4,reply=broadcast" % MAC2,
                       "--module", "name=Dup,ip=10.20.30.42,mac=02:5A:51:3D:00:03,ver=5,dup=3")
        out, _ = self.tool("adapters", "--json")
        adapters = json.loads(out)["adapters"]
        self.assertEqual([(a["address"], a["mac"]) for a in adapters], [(self.s.ADDR, self.adapter_mac())])
        start = time.time()
        out, _ = self.tool("search", "--json")
        took = time.time() - start
        rows = [(m["name"], m["ip"], m["mac"], m["version"]) for m in json.loads(out)["modules"]]
        self.assertEqual(rows, [("Uni", "10.20.30.40", MAC1, 9), ("Bcast", "10.20.30.41", MAC2, 4),
                                ("Dup", "10.20.30.42", "02:5A:51:3D:00:03", 5)])
        self.assertEqual(sim.requests(), [("%s:60000" % self.s.ADDR, SEARCH_REQUEST)])
        self.assertGreater(took, 2.0)
        out, _ = self.tool("search")
        self.assertRegex(out, r"Bcast\s+10\.20\.30\.41\s+%s\s+4" % MAC2)

    def test_get_and_set_with_verification(self):
        sim = self.sim("--module", "name=Line-W,ip=192.168.8.20,mac=%s,twoport" % MAC1, "--reboot", "5600")
        before = sim.record(MAC1)
        out, _ = self.tool("get", MAC1, "--json")
        rec = json.loads(out)["record"]
        self.assertEqual((rec["deviceName"], rec["ipAddress"], rec["mac"], rec["port1.baudRate"],
                          rec["port2.portEnabled"]), ("Line-W", "192.168.8.20", MAC1, 115200, 1))
        start = time.time()
        out, _ = self.tool("set", MAC1, "deviceName=产线W", "port1.baudRate=57600", "port2.parity=Odd")
        took = time.time() - start
        self.assertIn("deviceName: Line-W -> 产线W", out)
        self.assertIn("port1.baudRate: 115200 -> 57600", out)
        self.assertIn("SetAll: Config Success,device is rebooting,please operate later!", out)
        self.assertIn("verified: the module holds the record written", out)
        self.assertGreater(took, 5.6)  # the read-back waited out the module's restart
        want = bytearray(before)
        name = "产线W".encode("gbk")  # the system's ANSI code page (936) of the zh_CN locale
        want[5:5 + len(name) + 1] = name + b"\0"
        want[151:155] = struct.pack("<I", 57600)
        want[92] = 0
        self.assertEqual(sim.record(MAC1), bytes(want))
        sets = [q for _, q in sim.requests() if q[16] == 1]
        self.assertEqual(len(sets), 1)
        self.assertEqual(sets[0][23:29], mac_bytes(self.adapter_mac()))
        # A value out of range is refused before anything is sent.
        n = len(sim.requests())
        for argv, words in ((["set", MAC1, "port1.dataBits=9"], "port1.dataBits"),
                            (["set", MAC1, "deviceName=pump😀"], "cannot be written in code page 936"),
                            (["--codepage", "1252", "set", MAC1, "deviceName=产线"], "code page 1252"),
                            (["set", MAC1, "deviceName=" + "产" * 11], "22 bytes in code page 936")):
            _, err = self.tool(*argv, code=2)
            self.assertIn(words, err)
        _, err = self.tool("get", "02:5A:51:3D:00:77", code=1)
        self.assertIn("no answer from 02:5A:51:3D:00:77 to GetConfig", err)
        self.assertEqual(len(sim.requests()), n + 1)

    def test_port_busy_while_another_exchange_holds_it(self):
        sim = self.sim("--count", "1")
        first = self.s.host_popen(["wine", self.exe, "search", "--timeout-ms", "1500"], env=self.s.env(),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The search ends by itself (four silent waits of 1.5 s); later tests
        # need the port, so the test waits for it.
        self.addCleanup(first.wait, 20)
        # The search holds the port from its request until four silent
        # waits of 1.5 s have passed.
        deadline = time.time() + 30
        while not sim.requests() and time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(sim.requests()), 1)
        self.assertIsNone(first.poll())
        _, err = self.tool("get", "02:5A:51:00:00:01", code=1)
        self.assertIn("port 60000 on %s is in use" % self.s.ADDR, err)
        self.assertEqual(len(sim.requests()), 1)  # the refused get sent nothing

    def test_a_file_written_by_get_is_loaded_by_modcfg(self):
        sim = self.sim("--module", "name=CfgOut,ip=192.168.8.30,mac=%s" % MAC1)
        path = os.path.join(self.s.tdrive, "ctl.cfg")
        if os.path.exists(path):
            os.remove(path)
        self.tool("get", MAC1, "-o", "T:\\ctl.cfg")
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data, sim.record(MAC1))
        app = self.s.start("modcfg", locale="en_US.UTF-8")
        self.addCleanup(app.close)
        app.click(mc.IDC_LOAD_CONFIG)
        app.file_dialog("T:\\ctl.cfg")
        box = app.wait_box(text="Load Success!")
        box.answer("OK")
        app.wait_text(mc.IDC_NAME, "CfgOut")
        self.assertEqual(app.ip_get(mc.IDC_IP), "192.168.8.30")
        self.assertEqual(app.ip_get(mc.IDC_MASK), "255.255.255.0")
        self.assertEqual(app.ip_get(mc.IDC_GATEWAY), "192.168.8.1")
        self.assertEqual(app.text(mc.IDC_MAC0), "02")

    # ---- provision
    def template(self):
        """The line's template: a module's record read with get -o."""
        golden = PeerModsim(self.s, "--module", "name=Golden,ip=%s,mac=02:5A:51:3D:EE:01" % TEMPLATE_IP)
        try:
            self.tool("get", "02:5A:51:3D:EE:01", "-o", "T:\\wtpl.cfg")
        finally:
            golden.stop()
        with open(os.path.join(self.s.tdrive, "wtpl.cfg"), "rb") as f:
            return f.read()

    def provision(self, *args):
        log = os.path.join(self.s.tdrive, "wprov.csv")
        if os.path.exists(log):
            os.remove(log)
        p = self.s.host_popen(["wine", self.exe, "provision", "--from", "T:\\wtpl.cfg", "--ip-pool", WINE_POOL,
                               "--log", "T:\\wprov.csv", "--interval-ms", "500"] + list(args), env=self.s.env(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: p.poll() is None and p.kill())
        return p, log

    def log_rows(self, log):
        if not os.path.exists(log):
            return []
        with open(log, newline="") as f:
            rows = list(csv.reader(f))
        return rows[1:]

    def ctrl_c(self, p):
        """Ctrl+C as the console delivers it: Wine turns SIGINT into the console's CTRL_C_EVENT."""
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=60)
        return p.returncode, out.decode("utf-8").replace("\r\n", "\n"), err.decode("utf-8").replace("\r\n", "\n")

    def test_provision_a_small_pool_and_stop_with_ctrl_c(self):
        tpl = self.template()
        sim = self.sim("--count", "3,ip=192.168.1.254", "--arrive", "2:2000", "--reboot", "1000")
        p, log = self.provision("--name", "Win-{n:02}")
        deadline = time.time() + 60
        while time.time() < deadline and len([r for r in self.log_rows(log) if r[4] == "ok"]) < 3:
            time.sleep(0.2)
        code, out, err = self.ctrl_c(p)
        self.assertEqual(code, 0, err)
        rows = self.log_rows(log)
        self.assertEqual(sorted((r[2], r[3], r[4]) for r in rows),
                         [("10.77.0.%d" % (100 + k), "Win-%02d" % (k + 1), "ok") for k in range(3)])
        for r in rows:
            rec = sim.record(r[1])
            self.assertEqual(rec[32:36], bytes(int(x) for x in r[2].split(".")))
            self.assertEqual(rec[36:], tpl[36:])  # the template from the gateway on
            self.assertEqual(rec[26:32], mac_bytes(r[1]))
        self.assertIn("stopped (interrupted): 3 modules done (3 ok, 0 already)", out)
        self.assertIn("no module left failed", out)
        self.assertEqual(len([line for line in out.splitlines() if "  ok  " in line]), 3)
        self.assertIn("interrupted: no module starts any more", err)

    def test_ctrl_c_waits_out_a_module_written_before_it(self):
        self.template()
        sim = self.sim("--module", "name=Late,ip=192.168.1.254,mac=%s" % MAC1, "--reboot", "3000")
        p, log = self.provision("--json")
        deadline = time.time() + 30
        while time.time() < deadline and not any(q[16] == 1 for _, q in sim.requests()):
            time.sleep(0.05)
        start = time.time()
        code, out, err = self.ctrl_c(p)
        took = time.time() - start
        self.assertEqual(code, 0, err)
        self.assertIn("1 in flight (1 written) finish first", err)
        self.assertGreater(took, 2.0)  # the restart was waited out and the record read back
        lines = [json.loads(line) for line in out.splitlines()]
        self.assertEqual([(o["mac"], o["result"]) for o in lines if o["kind"] == "outcome"], [(MAC1, "ok")])
        self.assertEqual(lines[-1]["kind"], "summary")
        self.assertEqual(lines[-1]["stopped"], "interrupted")
        self.assertEqual([r[4] for r in self.log_rows(log)], ["ok"])
        with open(log, "rb") as f:
            self.assertTrue(f.read().endswith(b"\n"))  # no half line
        codes = [q[16] for _, q in sim.requests() if q[17:23] == mac_bytes(MAC1)]
        self.assertEqual(codes[:2], [2, 1])
        self.assertTrue(all(c == 2 for c in codes[2:]) and len(codes) >= 3, codes)


if __name__ == "__main__":
    rig.main()
