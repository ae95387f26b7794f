"""A private network for the native modcfgctl tests and benchmarks: two
network namespaces joined by a veth pair, the tool's side 10.78.0.1/24 and
the simulator's side 10.78.0.2/24, each with a default route into the pair,
so a broadcast reaches the simulator and nothing else. The names are derived
from the checkout, so a run removes what a crashed run of the same checkout
left behind before it starts, and runs of other checkouts never collide.

    net = NetRig(); net.start() ... net.stop()
    sim = net.modsim("--count", "3")
    r = net.tool("search", "--json")
"""
import os
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import netns  # noqa: E402
from modsim_proc import ModsimProcess  # noqa: E402

TOOL_ADDR = "10.78.0.1"
SIM_ADDR = "10.78.0.2"
TOOL_MAC = "02:7C:00:00:00:01"


def _bin(env, name):
    p = os.environ.get(env)
    return p if p else os.path.join(ROOT, "build", "native", "bin", name)


class Modsim(ModsimProcess):
    """The module simulator in the simulator's namespace, with its state folder."""

    def __init__(self, net, args):
        state = os.path.join(net.tmp, "modsim-%d" % self.next_serial())
        super().__init__(subprocess.Popen, netns.in_ns(net.sim_ns, [net.modsim_path]), SIM_ADDR, state, args)


class NetRig:
    def __init__(self, kind="t"):
        """kind: one letter that tells users of one checkout apart (the
        tests "t", the benchmarks "b")."""
        tag = netns.tag(ROOT) + kind
        self.tool_ns = "mct%st" % tag
        self.sim_ns = "mct%ss" % tag
        self.veth = "vmc%st" % tag
        self.veth_sim = "vmc%ss" % tag
        self.tool_path = _bin("MODCFGCTL", "modcfgctl")
        self.modsim_path = _bin("MODSIM", "modsim")
        self.tmp = os.path.join(ROOT, "build", "native", "modcfgctl-tests", tag)
        self.sims = []

    # ---- namespaces
    def remove(self):
        netns.remove(self.tool_ns, self.sim_ns)

    def start(self):
        self.remove()
        os.makedirs(self.tmp, exist_ok=True)
        netns.add(self.tool_ns)
        netns.add(self.sim_ns)
        netns.join((self.tool_ns, self.veth, TOOL_ADDR, TOOL_MAC), (self.sim_ns, self.veth_sim, SIM_ADDR, None))

    def stop(self):
        for s in self.sims:
            s.stop()
        self.sims = []
        self.remove()

    def ip_tool_ns(self, *args):
        return netns.run(["ip", "-n", self.tool_ns] + list(args))

    # ---- programs
    def modsim(self, *args):
        s = Modsim(self, args)
        self.sims.append(s)
        return s

    def stop_sims(self):
        for s in self.sims:
            s.stop()
        self.sims = []

    def tool(self, *args, timeout=120, env=None):
        """Runs the native tool in the tool's namespace; returns the completed process."""
        e = dict(os.environ)
        if env:
            e.update(env)
        return netns.run(netns.in_ns(self.tool_ns, [self.tool_path] + [str(a) for a in args]), check=False,
                         timeout=timeout, env=e)

    def tool_popen(self, *args, **kw):
        return subprocess.Popen(netns.in_ns(self.tool_ns, [self.tool_path] + [str(a) for a in args]), **kw)

    def in_tool_ns(self, argv, **kw):
        return subprocess.Popen(netns.in_ns(self.tool_ns, argv), **kw)


def main():
    """Runs the tests of the calling script (as root: they make namespaces);
    fails when none ran."""
    if os.geteuid() != 0:
        print("these tests create network namespaces and need root")
        sys.exit(1)
    prog = unittest.main(exit=False, verbosity=2)
    sys.exit(0 if prog.result.wasSuccessful() and prog.result.testsRun > 0 else 1)
