#!/usr/bin/env python3
"""linkbench Ping tool, end to end: the output of one dialog keeps every run,
also past the 30,000 characters an edit control takes by default.

Many short runs fill it: the target lies behind an unreachable route of the
session's namespace, so each send fails at once and a run prints its header,
four failed sends and the statistics without waiting. A last run to
127.0.0.1, which answers, must still appear in full at the end."""
import time

import rig
import lb_ids as lb
from peers import SharedLinkbenchCase
from test_ping import HEADER, SEND_FAILED, STATS, PingSteps

NO_ROUTE_NET = "10.77.200.0/24"
NO_ROUTE = "10.77.200.200"
DEFAULT_LIMIT = 30000


class PingOutputGrows(PingSteps, SharedLinkbenchCase):
    def quick_run(self, dlg, expected_text):
        """Clicks "Ping" and waits until the output holds expected_text and
        the button is enabled again. The click comes as soon as the previous
        run gave the button back, as a user's would: a run that enabled the
        button before it counted itself as ended ignored such a click. The
        wait leaves room for a loaded machine."""
        app = self.app
        app.click(lb.IDC_PING_START, win=dlg)
        deadline = time.time() + 20
        while True:
            text = app.text(lb.IDC_PING_OUTPUT, win=dlg)
            enabled = app.enabled(lb.IDC_PING_START, win=dlg)
            if text == expected_text and enabled:
                return
            if time.time() > deadline:
                self.fail("output has %d characters, expected %d (Ping button %s); it ends %r" % (
                    len(text), len(expected_text), "enabled" if enabled else "disabled", text[-200:]))
            time.sleep(0.01)

    def test_output_keeps_every_run_past_the_default_limit(self):
        r = self.s.host_run(["ip", "route", "replace", "unreachable", NO_ROUTE_NET])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.addCleanup(self.s.host_run, ["ip", "route", "del", "unreachable", NO_ROUTE_NET])
        dlg = self.open_ping(NO_ROUTE)
        try:
            failed_run = HEADER % NO_ROUTE + SEND_FAILED * 4 + STATS % (NO_ROUTE, 0, 0, 0)
            expected = ""
            runs = DEFAULT_LIMIT // len(failed_run) + 3
            for _ in range(runs):
                expected += failed_run
                self.quick_run(dlg, expected)
            self.assertGreater(len(expected), DEFAULT_LIMIT)
            # A run with replies after the output went past the old limit.
            self.loopback_run(dlg, expected)
        finally:
            self.close_ping(dlg)


if __name__ == "__main__":
    rig.main()
