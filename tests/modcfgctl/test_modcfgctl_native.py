#!/usr/bin/env python3
"""The native modcfgctl against the module simulator (tools/modsim), each in
its own network namespace of a private veth pair (netrig.py): every command,
the simulator's faults, replies unicast and broadcast, the bad-input table
(exit 2 and nothing sent, proven by the simulator's request log), a busy
port, and a plan of 250 modules with one silent and one with a bad echo."""
import json
import os
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netrig  # noqa: E402
from netrig import TOOL_ADDR, TOOL_MAC  # noqa: E402
from modsim_proc import mac_bytes  # noqa: E402

MAC1 = "02:5A:51:00:00:01"
SEARCH_REQUEST = b"ZQ7730_CFG_FLAG\x00\x04" + bytes(268)
FLAG = b"ZQ7730_CFG_FLAG\x00"


def field(rec, off, width=1):
    return int.from_bytes(rec[off:off + width], "little")


def gbk(text):
    return text.encode("gbk")


class Base(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = netrig.NetRig()
        cls.net.start()

    @classmethod
    def tearDownClass(cls):
        cls.net.stop()

    def tearDown(self):
        self.net.stop_sims()

    def sim(self, *args):
        return self.net.modsim(*args)

    def tool(self, *args, **kw):
        return self.net.tool(*args, **kw)

    def ok(self, *args, **kw):
        r = self.tool(*args, **kw)
        self.assertEqual(r.returncode, 0, (args, r.stdout.decode(), r.stderr.decode()))
        return r.stdout.decode()

    def failed(self, code, *args, **kw):
        r = self.tool(*args, **kw)
        self.assertEqual(r.returncode, code, (args, r.stdout.decode(), r.stderr.decode()))
        return r.stderr.decode()

    def path(self, name):
        return os.path.join(self.net.tmp, name)


class Commands(Base):
    def test_help_for_the_program_and_each_command(self):
        out = self.ok("--help")
        for cmd in ("adapters", "search", "get", "set", "reset", "show", "diff", "apply"):
            self.assertIn(cmd, out)
            sub = self.ok(cmd, "--help")
            self.assertTrue(sub.startswith("usage: modcfgctl"), sub)
            self.assertIn(cmd, sub.splitlines()[0])
        self.assertIn("--dry-run", self.ok("set", "--help"))
        self.assertIn("--jobs", self.ok("apply", "--help"))
        self.assertIn("no command", self.failed(2))

    def test_adapters_lists_the_interface_with_its_mac(self):
        self.assertRegex(self.ok("adapters"), r"10\.78\.0\.1\s+%s\s+%s" % (TOOL_MAC, self.net.veth))
        data = json.loads(self.ok("adapters", "--json"))
        self.assertEqual(data["adapters"], [{"address": TOOL_ADDR, "mac": TOOL_MAC, "name": self.net.veth}])

    def test_several_adapters_need_a_choice(self):
        sim = self.sim("--count", "1")
        self.net.ip_tool_ns("link", "add", "mcx0", "type", "veth", "peer", "name", "mcx1")
        self.addCleanup(self.net.ip_tool_ns, "link", "del", "mcx0")
        self.net.ip_tool_ns("addr", "add", "10.99.0.1/24", "dev", "mcx0")
        self.net.ip_tool_ns("link", "set", "mcx0", "up")
        err = self.failed(2, "search")
        self.assertIn("several adapters", err)
        self.assertIn("10.78.0.1", err)
        self.assertIn("10.99.0.1", err)
        self.assertIn("no adapter has the address 10.99.0.7", self.failed(2, "--adapter", "10.99.0.7", "search"))
        self.assertEqual(sim.requests(), [])
        out = self.ok("--adapter", TOOL_ADDR, "search")
        self.assertIn("ZQ-0001", out)
        self.assertEqual(len(sim.requests()), 1)

    def test_search_rows_once_per_mac_unicast_and_broadcast(self):
        sim = self.sim(
            "--module", "name=Uni,ip=10.20.30.40,mac=0A:1B:FF:00:9C:01,ver=99,datalen=10,for=search",
            "--module", "name=Later,ip=10.20.30.41,mac=0A:1B:FF:00:9C:01,ver=7",
            "--module", "name=Bcast,ip=10.20.30.43,mac=02:5A:51:00:00:03,ver=4,reply=broadcast",
            "--module", "name=Dup,ip=10.20.30.44,mac=02:5A:51:00:00:04,ver=5,dup=3",
            "--module", "name=Slow,ip=10.20.30.45,mac=02:5A:51:00:00:05,ver=6,delay=1500",
            "--demo", "--pace", "20")
        start = time.time()
        data = json.loads(self.ok("search", "--json"))
        took = time.time() - start
        rows = [(m["name"], m["ip"], m["mac"], m["version"]) for m in data["modules"]]
        self.assertEqual(rows[:3], [("Uni", "10.20.30.40", "0A:1B:FF:00:9C:01", 99),
                                    ("Bcast", "10.20.30.43", "02:5A:51:00:00:03", 4),
                                    ("Dup", "10.20.30.44", "02:5A:51:00:00:04", 5)])
        macs = [r[2] for r in rows]
        self.assertEqual(len(macs), len(set(macs)))
        self.assertIn(("网关模块", "10.20.0.9", "02:5A:51:10:00:05", 20), rows)  # GBK name shown in UTF-8
        self.assertIn(("Slow", "10.20.30.45", "02:5A:51:00:00:05", 6), rows)
        self.assertIn(("Boiler-Ctl", "10.20.0.8", "02:5A:51:10:00:04", 19), rows)  # broadcast reply
        self.assertEqual(data["count"], len(rows))
        # One request, from the adapter's address and port 60000, the window's bytes.
        self.assertEqual(sim.requests(), [("%s:60000" % TOOL_ADDR, SEARCH_REQUEST)])
        # Four silent 500 ms waits after the last reply (1.5 s late).
        self.assertGreater(took, 3.3)
        self.assertLess(took, 5.0)
        table = self.ok("search")
        self.assertRegex(table, r"NAME\s+IP\s+MAC\s+VER")
        self.assertRegex(table, r"Bcast\s+10\.20\.30\.43\s+02:5A:51:00:00:03\s+4")

    def test_search_ignores_and_outlives_foreign_traffic(self):
        self.sim("--count", "2", "--foreign", "6:400")
        start = time.time()
        data = json.loads(self.ok("search", "--json"))
        took = time.time() - start
        self.assertEqual([m["name"] for m in data["modules"]], ["ZQ-0001", "ZQ-0002"])
        self.assertGreater(took, 2.4 + 1.8)  # the trickle keeps it listening, as in the window
        self.assertEqual(json.loads(self.ok("search", "--json", "--timeout-ms", "100"))["count"], 2)

    def test_get_decodes_every_field_and_writes_the_file(self):
        sim = self.sim("--module", "name=ZQ-Lab,ip=192.168.7.20,mac=%s,twoport" % MAC1)
        rec = sim.record(MAC1)
        data = json.loads(self.ok("get", MAC1, "--json"))["record"]
        expected = {
            "deviceType": rec[0], "softwareVersion": rec[4], "deviceName": "ZQ-Lab", "mac": MAC1,
            "ipAddress": "192.168.7.20", "gateway": "192.168.7.1", "subnetMask": "255.255.255.0",
            "dhcpEnabled": 0, "userName": "admin", "password": "********", "serialNegotiation": 1,
            "port1.localPort": 20105, "port2.localPort": 20108, "port1.baudRate": 115200,
            "port1.netMode": "TcpServer", "port1.parity": "None", "port1.stopBits": 1, "port1.dataBits": 8,
            "port2.portEnabled": 1, "port1.destIp": "192.168.1.100", "port1.packLength": 256,
            "port1.domainName": "",
        }
        for k, v in expected.items():
            self.assertEqual(data[k], v, k)
        lines = self.ok("get", MAC1).splitlines()
        self.assertIn("port1.baudRate = 115200", lines)
        self.assertIn("deviceName = ZQ-Lab", lines)
        # -o writes the 204 bytes exactly as named: no suffix, an old longer
        # file replaced whole.
        target = self.path("module.cfg")
        with open(target, "wb") as f:
            f.write(b"\xEE" * 300)
        self.ok("get", MAC1, "-o", target)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), rec)
        self.assertFalse(os.path.exists(target + ".cfg"))
        plain = self.path("plain")
        self.ok("get", MAC1, "-o", plain)
        self.assertEqual(os.path.getsize(plain), 204)
        leftovers = [n for n in os.listdir(self.net.tmp) if n.startswith(".modcfgctl-")]
        self.assertEqual(leftovers, [])
        # show decodes the file offline; diff of the file and the module finds no difference.
        self.assertEqual(json.loads(self.ok("show", target, "--json"))["record"], data)
        self.assertIn("the records are the same", self.ok("diff", target, MAC1))
        reqs = sim.requests()
        self.assertEqual(reqs[0], ("%s:60000" % TOOL_ADDR, FLAG + b"\x02" + mac_bytes(MAC1) + bytes(262)))

    def test_get_faults(self):
        # (module spec, exit code, words of the message)
        cases = [
            ("silent", 1, ["no answer from %s to GetConfig" % MAC1]),
            ("delay=1500", 0, []),
            ("delay=2600", 1, ["no answer"]),
            ("dup=3", 0, []),
            ("reply=broadcast", 0, []),
            ("stray", 0, []),
            ("wrongmac", 1, ["no answer"]),
            ("code=131", 1, ["no answer", "code 0x83"]),
            ("datalen=203", 1, ["data length 203, not 204"]),
            ("trunc=120", 1, ["120 bytes, too short"]),
            ("overlong=300", 1, ["300 bytes, longer than the 285"]),
        ]
        for spec, code, words in cases:
            with self.subTest(spec=spec):
                sim = self.sim("--module", "name=F,mac=%s,%s" % (MAC1, spec))
                r = self.tool("get", MAC1)
                self.assertEqual(r.returncode, code, (spec, r.stdout, r.stderr))
                for w in words:
                    self.assertIn(w, r.stderr.decode())
                if code == 0:
                    self.assertIn(b"deviceName = F\n", r.stdout)
                self.net.stop_sims()
                self.assertGreaterEqual(len(sim.requests()), 1)

    def test_set_writes_only_the_named_fields_and_verifies(self):
        sim = self.sim("--module", "name=Line-A,ip=192.168.7.20,mac=%s,twoport" % MAC1, "--reboot", "6000")
        before = sim.record(MAC1)
        start = time.time()
        out = self.ok("set", MAC1, "deviceName=产线一号", "port1.baudRate=9600", "port2.parity=Even",
                      "port1.netMode=udpclient", "dhcpEnabled=on", "port1.destIp=10.0.0.9")
        took = time.time() - start
        self.assertIn("deviceName: Line-A -> 产线一号", out)
        self.assertIn("port1.baudRate: 115200 -> 9600", out)
        self.assertIn("port2.parity: None -> Even", out)
        self.assertIn("SetAll: Config Success,device is rebooting,please operate later!", out)
        self.assertIn("verified", out)
        after = sim.record(MAC1)
        want = bytearray(before)
        name = gbk("产线一号")
        want[5:5 + len(name) + 1] = name + b"\0"
        want[151:155] = struct.pack("<I", 9600)
        want[92] = 1
        want[141] = 3
        want[44] = 1
        want[145:149] = bytes([10, 0, 0, 9])
        # Every other byte (credentials and reserved bytes included) is the module's own.
        self.assertEqual(after, bytes(want))
        self.assertEqual(after[47:52], b"admin")
        reqs = sim.requests()
        codes = [r[1][16] for r in reqs]
        self.assertEqual(codes[:2], [2, 1])
        self.assertTrue(all(c == 2 for c in codes[2:]) and len(codes) >= 3, codes)
        set_req = reqs[1][1]
        self.assertEqual(set_req[17:23], mac_bytes(MAC1))
        self.assertEqual(set_req[23:29], mac_bytes(TOOL_MAC))  # the adapter's MAC as PC MAC
        self.assertEqual(set_req[29], 204)
        self.assertEqual(set_req[30:234], bytes(want))
        # The module was deaf for 6 s after the write: the verification read was retried.
        self.assertGreater(took, 6.0)
        self.assertLess(took, 12.0)
        self.assertGreater(len(codes), 3)

    def test_set_commands_dry_run_and_json(self):
        # This module answers to the broadcast address.
        sim = self.sim("--module", "name=P,mac=%s,reply=broadcast" % MAC1)
        before = sim.record(MAC1)
        data = json.loads(self.ok("set", MAC1, "port1.localPort=1000", "--dry-run", "--json"))
        self.assertEqual(data["changes"], [{"field": "port1.localPort", "from": 20105, "to": 1000}])
        self.assertFalse(data["written"])
        self.assertEqual([r[1][16] for r in sim.requests()], [2])  # only the read
        self.assertEqual(sim.record(MAC1), before)
        # Each write changes a field of the part its command writes (a module
        # that already holds the record is not written at all).
        for command, value, code, status, lock in (
                ("port1", "port1.localPort=1000", 6, "Port 1 Config Success!", False),
                ("port2", "port2.localPort=1001", 7, "Port 2 Config Success!", False),
                ("basic", "deviceName=Basic", 5, "Basic Setting success,rebooting,please opearate later!", True)):
            with self.subTest(command=command):
                n = len(sim.requests())
                start = time.time()
                data = json.loads(self.ok("set", MAC1, value, "--command", command, "--json"))
                took = time.time() - start
                self.assertEqual(data["status"], status)
                self.assertTrue(data["verified"])
                self.assertEqual(sim.requests()[n + 1][1][16], code)
                self.assertEqual(took >= 5.0, lock, took)
        data = json.loads(self.ok("set", MAC1, "serialNegotiation=off", "--no-verify", "--json"))
        self.assertIsNone(data["verified"])
        self.assertEqual(sim.record(MAC1)[65], 0)

    def test_set_from_a_file_keeps_the_modules_identity_and_mac(self):
        sim = self.sim("--module", "name=Tpl,ip=192.168.9.9,mac=02:5A:51:00:00:09,ver=33",
                       "--module", "name=Dest,ip=192.168.9.10,mac=%s,ver=44" % MAC1)
        tpl = self.path("template.cfg")
        self.ok("get", "02:5A:51:00:00:09", "-o", tpl)
        self.ok("set", MAC1, "--from", tpl, "ipAddress=192.168.9.11")
        got, t = sim.record(MAC1), sim.record("02:5A:51:00:00:09")
        self.assertEqual(got[0:5], bytes([0x21, 1, 1, 0x10, 44]))   # identity of the module itself
        self.assertEqual(got[26:32], mac_bytes(MAC1))
        self.assertEqual(got[5:9], b"Tpl\0")
        self.assertEqual(got[32:36], bytes([192, 168, 9, 11]))
        self.assertEqual(got[36:], t[36:])
        diff = json.loads(self.ok("diff", tpl, MAC1, "--json"))
        self.assertEqual([d["field"] for d in diff["differences"]],
                         ["serialNumber", "softwareVersion", "mac", "ipAddress"])

    def test_set_failures(self):
        cases = [
            ("pcmac=11:22:33:44:55:66,for=set", [], "PC MAC 11:22:33:44:55:66 is not this adapter's"),
            ("flip=10,for=set", [], "does not echo the record sent (record byte 10 differs)"),
            ("silent,for=set", [], "writing the record: no answer"),
            ("code=132,for=set", [], "no answer"),
            # The simulated firmware keeps its own MAC: the read-back differs there.
            ("", ["mac=02:5A:51:00:00:77"], "verification mismatch in mac"),
        ]
        for spec, extra, words in cases:
            with self.subTest(spec=spec, extra=extra):
                self.sim("--module", "name=S,mac=%s%s" % (MAC1, "," + spec if spec else ""))
                err = self.failed(1, "set", MAC1, "port1.retryCount=9", *extra)
                self.assertIn(words, err)
                self.net.stop_sims()

    def test_reset_and_its_faults(self):
        sim = self.sim("--module", "name=Orig,mac=%s" % MAC1)
        self.ok("set", MAC1, "deviceName=Changed", "--no-verify")
        self.assertEqual(sim.record(MAC1)[5:13], b"Changed\0")
        self.assertEqual(self.ok("reset", MAC1), "Reset Success\n")
        self.assertEqual(sim.record(MAC1)[5:10], b"Orig\0")
        self.assertEqual(sim.requests()[-1][1], FLAG + b"\x03" + mac_bytes(MAC1) + bytes(262))
        self.net.stop_sims()
        for spec, words in (("silent", "no answer from %s to FactoryReset" % MAC1),
                            ("stray,for=reset", "ended the reset before its reply"),
                            ("wrongmac", "ended the reset before its reply")):
            with self.subTest(spec=spec):
                self.sim("--module", "name=R,mac=%s,%s" % (MAC1, spec))
                self.assertIn(words, self.failed(1, "reset", MAC1))
                self.net.stop_sims()

    def test_port_busy(self):
        sim = self.sim("--count", "1")
        holder = self.net.in_tool_ns(["python3", "-c", (
            "import socket,sys,time\n"
            "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
            "s.bind(('%s',60000))\nprint('bound',flush=True)\ntime.sleep(30)\n" % TOOL_ADDR)],
            stdout=subprocess.PIPE)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), b"bound")
        self.assertIn("port 60000 on 10.78.0.1 is in use", self.failed(1, "get", "02:5A:51:00:00:01"))
        self.assertEqual(sim.requests(), [])

    def test_datagrams_to_other_addresses_are_not_taken(self):
        # A reply sent to another address of the interface is not for the tool.
        self.net.ip_tool_ns("addr", "add", "10.78.0.50/24", "dev", self.net.veth)
        self.addCleanup(self.net.ip_tool_ns, "addr", "del", "10.78.0.50/24", "dev", self.net.veth)
        p = self.net.tool_popen("--adapter", TOOL_ADDR, "get", MAC1, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(0.3)
        reply = bytearray(285)
        reply[0:16] = FLAG
        reply[16] = 0x82
        reply[17:23] = mac_bytes(MAC1)
        reply[29] = 204
        sender = subprocess.run(["ip", "netns", "exec", self.net.sim_ns, "python3", "-c", (
            "import socket,sys\n"
            "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
            "s.bind(('10.78.0.2',50000))\n"
            "s.sendto(bytes.fromhex(sys.argv[1]),('10.78.0.50',60000))\n"
            "s.sendto(bytes.fromhex(sys.argv[1]),('10.78.0.1',60000))\n"), bytes(reply).hex()],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(sender.returncode, 0, sender.stderr)
        out, err = p.communicate(timeout=10)
        self.assertEqual(p.returncode, 0, err)
        self.assertIn(b"deviceName = \n", out)


class BadInput(Base):
    """Every refused input exits 2, says why, and sends nothing."""

    def test_refused_inputs_send_nothing(self):
        csv_ok_header = "mac,port1.baudRate\n"
        files = {
            "unterminated.csv": 'mac,deviceName\n%s,"open\n' % MAC1,
            "cells.csv": "mac,deviceName,port1.baudRate\n%s,A\n" % MAC1,
            "badmac.csv": csv_ok_header + "02:5A:51:00:00,9600\n",
            "good.csv": csv_ok_header + "%s,9600\n" % MAC1,
            "unknown.csv": "mac,port3.baudRate\n%s,9600\n" % MAC1,
            "readonly.csv": "mac,deviceType\n%s,3\n" % MAC1,
            "nomac.csv": "module,deviceName\n%s,A\n" % MAC1,
            "twice.csv": csv_ok_header + "%s,9600\n%s,4800\n" % (MAC1, MAC1.lower()),
            "range.csv": "mac,port2.dataBits\n%s,8\n02:5A:51:00:00:02,9\n" % MAC1,
            "quote.csv": 'mac,deviceName\n%s,ab"c\n' % MAC1,
            "empty.csv": "",
            "zero.cfg": None,
            "short.cfg": b"\x01" * 100,
        }
        for name, content in files.items():
            if content is None:
                continue
            with open(self.path(name), "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode())
        zero = bytearray(b"\x21" * 204)
        zero[32] = 0
        with open(self.path("zero.cfg"), "wb") as f:
            f.write(zero)
        cases = [
            (["set", MAC1, "port3.baudRate=9600"], "unknown field 'port3.baudRate'"),
            (["set", MAC1, "baudRate=9600"], "unknown field"),
            (["set", MAC1, "deviceType=3"], "deviceType is read only"),
            (["set", MAC1, "softwareVersion=1"], "read only"),
            (["set", MAC1, "port1.localPort=65536"], "from 0 to 65535"),
            (["set", MAC1, "port2.destPort=99999999999999999999999"], "from 0 to 65535"),
            (["set", MAC1, "port1.dataBits=4"], "from 5 to 8"),
            (["set", MAC1, "port1.dataBits=9"], "from 5 to 8"),
            (["set", MAC1, "port1.packLength=513"], "from 0 to 512"),
            (["set", MAC1, "port1.retryCount=256"], "from 0 to 255"),
            (["set", MAC1, "port1.baudRate=-9600"], "not a decimal number"),
            (["set", MAC1, "port1.baudRate=4294967296"], "from 0 to 4294967295"),
            (["set", MAC1, "port1.stopBits=3"], "stop-bits code"),
            (["set", MAC1, "port1.netMode=TcpBoth"], "not one of TcpServer"),
            (["set", MAC1, "port1.parity=7"], "not one of Odd"),
            (["set", MAC1, "dhcpEnabled=2"], "not a flag"),
            (["set", MAC1, "deviceName=" + "N" * 21], "21 bytes in code page 936, more than the 20"),
            (["set", MAC1, "deviceName=" + "产" * 11], "22 bytes in code page 936, more than the 20"),
            (["set", MAC1, "port2.domainName=" + "d" * 34], "34 bytes in code page 936, more than the 33"),
            (["set", MAC1, "userName=" + "u" * 8], "more than the 7"),
            (["set", MAC1, "deviceName=pump😀"], "cannot be written in code page 936"),
            (["--codepage", "1252", "set", MAC1, "deviceName=产线"], "cannot be written in code page 1252"),
            (["set", MAC1, "ipAddress=0.1.2.3"], "first octet of ipAddress must not be 0"),
            (["set", MAC1, "gateway=0.0.0.1"], "first octet of gateway"),
            (["set", MAC1, "subnetMask=0.255.255.0"], "first octet of subnetMask"),
            (["set", MAC1, "port1.destIp=10.0.0.256"], "not a dotted IPv4 address"),
            (["set", MAC1, "mac=02:5A:51:00:00"], "not a MAC address"),
            (["set", MAC1, "port1.baudRate"], "is not FIELD=VALUE"),
            (["set", MAC1, "port1.baudRate=9600", "port1.baudRate=4800"], "named twice"),
            (["set", MAC1], "name at least one"),
            (["set", MAC1, "port1.baudRate=9600", "--command", "port3"], "not all, basic, port1 or port2"),
            (["set", MAC1, "--from", self.path("missing.cfg")], "cannot read"),
            (["set", MAC1, "--from", self.path("short.cfg")], "shorter than a 204-byte record"),
            (["set", MAC1, "--from", self.path("zero.cfg")], "parameter check"),
            (["get", "02:5A:51:00:00"], "not a MAC address"),
            (["get", "02:5A:51:00:00:0G"], "not a MAC address"),
            (["get", "02-5A:51:00:00:01"], "not a MAC address"),
            (["get", MAC1, "--bogus"], "unknown option --bogus"),
            (["reset", "025A51000001"], "not a MAC address"),
            (["frobnicate"], "unknown command"),
            (["--adapter", "10.78.0.300", "search"], "not a dotted IPv4 address"),
            (["search", "--timeout-ms", "soon"], "--timeout-ms"),
            (["--codepage", "99999", "search"], "code page"),
            (["--codepage", "4242", "search"], "code page 4242 is not available"),
            (["apply", self.path("unterminated.csv")], "quoted cell is not closed"),
            (["apply", self.path("cells.csv")], "line 2: 2 cells, the header has 3"),
            (["apply", self.path("badmac.csv")], "line 2: '02:5A:51:00:00' is not a MAC"),
            (["apply", self.path("unknown.csv")], "unknown field 'port3.baudRate'"),
            (["apply", self.path("readonly.csv")], "deviceType is read only"),
            (["apply", self.path("nomac.csv")], "first column must be \"mac\""),
            (["apply", self.path("twice.csv")], "listed twice"),
            (["apply", self.path("range.csv")], "line 3: port2.dataBits"),
            (["apply", self.path("quote.csv")], "quote inside an unquoted cell"),
            (["apply", self.path("empty.csv")], "empty"),
            (["apply", self.path("good.csv"), "--jobs", "0"], "--jobs"),
            (["apply", self.path("good.csv"), "--from", self.path("zero.cfg")], "parameter check"),
            (["apply", self.path("missing.csv")], "cannot read"),
            (["diff", self.path("missing.cfg"), MAC1], "cannot read"),
        ]
        sim = self.sim("--module", "name=X,mac=%s" % MAC1)
        for argv, words in cases:
            with self.subTest(argv=argv):
                r = self.tool(*argv)
                self.assertEqual(r.returncode, 2, (argv, r.stdout, r.stderr))
                self.assertIn(words, r.stderr.decode())
        self.assertEqual(sim.requests(), [])
        # The same tool does send when the input is good.
        self.ok("get", MAC1)
        self.assertEqual(len(sim.requests()), 1)

    def test_a_module_record_refused_by_the_parameter_check_is_not_written(self):
        sim = self.sim("--module", "name=D,ip=0.0.0.0,mac=%s" % MAC1)
        err = self.failed(2, "set", MAC1, "port1.baudRate=9600")
        self.assertIn("first octet 0 in ipAddress 0.0.0.0", err)
        self.assertEqual([r[1][16] for r in sim.requests()], [2])  # the read, no set
        self.ok("set", MAC1, "port1.baudRate=9600", "ipAddress=192.168.3.3", "gateway=192.168.3.1")


class Batch(Base):
    def plan(self, name, header, rows):
        path = self.path(name)
        with open(path, "w") as f:
            f.write(",".join(header) + "\n")
            for r in rows:
                f.write(",".join(r) + "\n")
        return path

    def test_apply_250_modules_one_silent_one_bad_echo(self):
        silent, bad = "02:5A:51:00:0F:01", "02:5A:51:00:0F:02"
        sim = self.sim("--count", "248", "--module", "name=Silent,mac=%s,silent" % silent,
                       "--module", "name=BadEcho,mac=%s,flip=40,for=set" % bad, "--reboot", "5000")
        macs = ["02:5A:51:00:%02X:%02X" % (g >> 8, g & 255) for g in range(1, 249)] + [silent, bad]
        rows = [[m, "10.1.%d.%d" % (k // 200, k % 200 + 1), "Line-%03d" % k, '"a,b %d"' % k]
                for k, m in enumerate(macs)]
        path = self.plan("plan250.csv", ["mac", "ipAddress", "deviceName", "port1.domainName"], rows)
        start = time.time()
        r = self.tool("apply", path, "--json", timeout=60)
        took = time.time() - start
        self.assertEqual(r.returncode, 1, r.stderr)
        data = json.loads(r.stdout)
        self.assertEqual((data["ok"], data["failed"]), (248, 2))
        by_mac = {m["mac"]: m for m in data["modules"]}
        self.assertEqual([m["mac"] for m in data["modules"]], macs)
        self.assertIn("reading the record: no answer from %s" % silent, by_mac[silent]["error"])
        self.assertIn("does not echo", by_mac[bad]["error"])
        for k, m in enumerate(macs[:248]):
            row = by_mac[m]
            self.assertTrue(row["ok"] and row["verified"], row)
            rec = sim.record(m)
            self.assertEqual(rec[32:36], bytes([10, 1, k // 200, k % 200 + 1]), m)
            self.assertEqual(rec[5:14], ("Line-%03d" % k).encode() + b"\0")
            dom = ("a,b %d" % k).encode()
            self.assertEqual(rec[170:170 + len(dom) + 1], dom + b"\0")
        # Reads, writes, one reboot lock, verification: well under three locks.
        self.assertGreater(took, 5.0)
        self.assertLess(took, 15.0)
        sets = [q for q in sim.requests() if q[1][16] == 1]
        self.assertEqual(len(sets), 249)  # every module read, except the silent one
        table = self.ok("--json", "fields")  # the global --json form is accepted as well
        self.assertIn("port1.domainName", table)

    def test_apply_human_output_with_a_template(self):
        sim = self.sim("--count", "3", "--reboot", "0")
        tpl = self.path("tpl.cfg")
        self.ok("get", "02:5A:51:00:00:01", "-o", tpl)
        path = self.plan("small.csv", ["mac", "ipAddress", "port1.baudRate"],
                         [["02:5A:51:00:00:02", "192.168.50.2", ""], ["02:5A:51:00:00:03", "192.168.50.3", "9600"]])
        out = self.ok("apply", path, "--from", tpl, "--jobs", "1")
        self.assertRegex(out, r"02:5A:51:00:00:02\s+ok\s+\d+ fields changed, verified")
        self.assertIn("2 modules: 2 ok, 0 failed", out)
        t = sim.record("02:5A:51:00:00:01")
        for m, last, baud in (("02:5A:51:00:00:02", 2, 115200), ("02:5A:51:00:00:03", 3, 9600)):
            rec = sim.record(m)
            self.assertEqual(rec[26:32], mac_bytes(m))
            self.assertEqual(rec[5:13], t[5:13])  # the template's name
            self.assertEqual(rec[32:36], bytes([192, 168, 50, last]))
            self.assertEqual(field(rec, 151, 4), baud)


class Output(Base):
    """What scripts read: one field per line, valid JSON, a masked password."""

    def test_texts_with_control_bytes_give_one_line_per_field_and_valid_json(self):
        raw = b"A\nB\tC\\D\x81"  # a newline, a tab, a backslash and a byte GBK cannot decode
        sim = self.sim("--module", b"name=" + raw + b",ip=10.20.30.40,mac=" + MAC1.encode(),
                       "--module", b"name=L1\nL2,ip=10.20.30.41,mac=02:5A:51:00:00:02")
        shown = "A\\nB\\tC\\\\D\\x81"
        fields = json.loads(self.ok("fields", "--json"))["fields"]
        text = self.ok("get", MAC1)
        self.assertEqual(len(text.splitlines()), len(fields))
        self.assertIn("deviceName = %s\n" % shown, text)
        r = self.tool("get", MAC1, "--json")
        data = json.loads(r.stdout.decode("utf-8", "strict"))["record"]
        self.assertEqual(data["deviceName"], shown)
        self.assertEqual(bytes.fromhex(data["deviceNameRaw"]), raw)  # reversible
        self.assertNotIn("userNameRaw", data)
        data2 = json.loads(self.ok("get", "02:5A:51:00:00:02", "--json"))["record"]
        self.assertEqual(data2["deviceName"], "L1\nL2")  # decodable: the text itself, JSON-escaped
        self.assertNotIn("deviceNameRaw", data2)
        self.assertIn("deviceName = L1\\nL2\n", self.ok("get", "02:5A:51:00:00:02"))
        # The search table: one line per module; the JSON keeps the bytes beside.
        table = self.ok("search").splitlines()
        self.assertEqual(len(table), 1 + 2 + 1)
        self.assertRegex(table[1], r"^%s\s+10\.20\.30\.40\s+%s" % (shown.replace("\\", "\\\\"), MAC1))
        found = json.loads(self.ok("search", "--json"))["modules"]
        self.assertEqual(bytes.fromhex(found[0]["nameRaw"]), raw)
        # A .cfg file keeps the bytes; show reads it as get did.
        cfg = self.path("escaped.cfg")
        self.ok("get", MAC1, "-o", cfg)
        with open(cfg, "rb") as f:
            self.assertEqual(f.read()[5:5 + len(raw) + 1], raw + b"\0")
        self.assertEqual(json.loads(self.ok("show", cfg, "--json"))["record"], data)
        self.assertEqual(len(self.ok("show", cfg).splitlines()), len(fields))
        self.assertEqual(len(sim.requests()), 7)  # five gets, two searches

    def test_the_password_is_masked_unless_asked_for(self):
        sim = self.sim("--module", "name=Pw,ip=10.20.30.40,mac=%s" % MAC1)
        self.assertIn("password = ********\n", self.ok("get", MAC1))
        self.assertIn("password = admin\n", self.ok("get", MAC1, "--show-secrets"))
        self.assertIn("password = admin\n", self.ok("--show-secrets", "get", MAC1))
        self.assertEqual(json.loads(self.ok("get", MAC1, "--json"))["record"]["password"], "********")
        cfg = self.path("pw.cfg")
        self.ok("get", MAC1, "-o", cfg)
        with open(cfg, "rb") as f:
            rec = bytearray(f.read())
        self.assertEqual(rec[56:62], b"admin\0")  # the file keeps the record's bytes
        self.assertIn("password = ********\n", self.ok("show", cfg))
        rec[56:64] = bytes(8)
        empty = self.path("no-pw.cfg")
        with open(empty, "wb") as f:
            f.write(rec)
        self.assertIn("password = \n", self.ok("show", empty))
        diff = json.loads(self.ok("diff", empty, MAC1, "--json"))["differences"]
        self.assertIn({"field": "password", "a": "", "b": "********"}, diff)
        diff = json.loads(self.ok("diff", empty, MAC1, "--json", "--show-secrets"))["differences"]
        self.assertIn({"field": "password", "a": "", "b": "admin"}, diff)
        self.assertRegex(self.ok("diff", empty, MAC1), r"password\s+\*{8}")
        # Change lists never hold it, whatever is asked.
        for extra in ([], ["--show-secrets"]):
            out = self.ok("set", MAC1, "password=n3w", "--dry-run", *extra)
            self.assertIn("  password: changed\n", out)
            self.assertNotIn("n3w", out)
            data = self.ok("set", MAC1, "password=n3w", "--dry-run", "--json", *extra)
            self.assertNotIn("n3w", data)
            self.assertNotIn("admin", data)
        out = self.ok("set", MAC1, "password=n3w", "--no-verify")
        self.assertIn("  password: changed\n", out)
        self.assertNotIn("n3w", out)
        self.assertEqual(sim.record(MAC1)[56:60], b"n3w\0")
        err = self.failed(2, "set", MAC1, "password=muchtoolong")
        self.assertNotIn("muchtoolong", err)

    def test_diff_exit_code(self):
        sim = self.sim("--module", "name=D,ip=10.20.30.40,mac=%s" % MAC1)
        cfg = self.path("same.cfg")
        self.ok("get", MAC1, "-o", cfg)
        self.assertIn("the records are the same", self.ok("diff", cfg, MAC1, "--exit-code"))
        self.ok("set", MAC1, "port1.baudRate=9600", "--no-verify")
        r = self.tool("diff", cfg, MAC1, "--exit-code")
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertRegex(r.stdout.decode(), r"port1\.baudRate\s+115200\s+9600")
        self.assertEqual(r.stderr, b"")
        self.assertEqual(json.loads(self.tool("diff", cfg, MAC1, "--exit-code", "--json").stdout)["same"], False)
        self.ok("diff", cfg, MAC1)  # without the option a difference still exits 0
        self.assertGreater(len(sim.requests()), 0)


class Idempotence(Base):
    def sets(self, sim, since=0):
        return [q for _, q in sim.requests()[since:] if q[16] in (1, 5, 6, 7)]

    def test_a_second_apply_of_the_same_plan_writes_nothing(self):
        sim = self.sim("--count", "2", "--reboot", "2000")
        plan = self.path("again.csv")
        with open(plan, "w") as f:
            f.write("mac,ipAddress,port1.baudRate\n02:5A:51:00:00:01,192.168.60.1,9600\n"
                    "02:5A:51:00:00:02,192.168.60.2,9600\n")
        first = json.loads(self.ok("apply", plan, "--json"))
        self.assertEqual((first["ok"], first["unchanged"]), (2, 0))
        self.assertEqual(len(self.sets(sim)), 2)
        n = len(sim.requests())
        start = time.time()
        second = json.loads(self.ok("apply", plan, "--json"))
        self.assertLess(time.time() - start, 3.0)  # no write, no restart to wait out
        self.assertEqual((second["ok"], second["failed"], second["unchanged"]), (2, 0, 2))
        for m in second["modules"]:
            self.assertEqual((m["unchanged"], m["written"], m["changes"]), (True, False, []))
        self.assertEqual(self.sets(sim, n), [])  # read, never written
        self.assertEqual(len(sim.requests()) - n, 2)
        text = self.ok("apply", plan)
        self.assertRegex(text, r"02:5A:51:00:00:01\s+unchanged\s+already holds the record; not written")
        self.assertIn("2 modules: 2 ok, 0 failed (2 of the ok unchanged, not written)", text)
        n = len(sim.requests())
        forced = json.loads(self.ok("apply", plan, "--force", "--json"))
        self.assertEqual((forced["ok"], forced["unchanged"]), (2, 0))
        self.assertEqual(len(self.sets(sim, n)), 2)
        # set as well
        n = len(sim.requests())
        out = self.ok("set", "02:5A:51:00:00:01", "port1.baudRate=9600")
        self.assertIn("unchanged: the module already holds this record; nothing written", out)
        self.assertEqual(self.sets(sim, n), [])
        n = len(sim.requests())
        self.assertIn("verified", self.ok("set", "02:5A:51:00:00:01", "port1.baudRate=9600", "--force"))
        self.assertEqual(len(self.sets(sim, n)), 1)


if __name__ == "__main__":
    netrig.main()
