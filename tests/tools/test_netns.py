"""The namespace helper of the tests (tests/e2e/netns.py) without making
namespaces: the ip commands are recorded and answered here. A veth pair whose
link never comes up is an error of the set-up, not a network that a test then
finds silent."""
import os
import subprocess
import sys
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import netns  # noqa: E402

A = ("nsa", "va", "10.1.0.1", "02:00:00:00:00:01")
B = ("nsb", "vb", "10.1.0.2", None)


class Join(unittest.TestCase):
    def join(self, state):
        """netns.join(A, B) with every `ip link show` answering `state`;
        returns the commands it ran."""
        ran = []

        def run(argv, check=True, **kw):
            ran.append(list(argv))
            out = ("2: dev: <BROADCAST,UP> mtu 1500 state %s\n" % state).encode() if "show" in argv else b""
            return subprocess.CompletedProcess(argv, 0, out, b"")

        with mock.patch.object(netns, "run", run), mock.patch.object(netns.time, "sleep", lambda s: None):
            netns.join(A, B)
        return ran

    def test_a_pair_that_comes_up_is_made_with_addresses_and_routes(self):
        ran = self.join("UP")
        self.assertEqual(ran[0], ["ip", "link", "add", "va", "address", A[3], "type", "veth", "peer", "name", "vb"])
        for ns, dev, addr, gw in (("nsa", "va", "10.1.0.1", "10.1.0.2"), ("nsb", "vb", "10.1.0.2", "10.1.0.1")):
            self.assertIn(["ip", "-n", ns, "addr", "add", addr + "/24", "dev", dev], ran)
            self.assertIn(["ip", "-n", ns, "route", "add", "default", "via", gw], ran)
        self.assertEqual(sum(1 for argv in ran if "show" in argv), 2)  # both ends looked at once

    def test_a_pair_whose_link_never_comes_up_is_an_error(self):
        with self.assertRaisesRegex(RuntimeError, "va.*vb.*not up"):
            self.join("DOWN")


if __name__ == "__main__":
    prog = unittest.main(exit=False, verbosity=2)
    sys.exit(0 if prog.result.wasSuccessful() and prog.result.testsRun > 0 else 1)
