#!/usr/bin/env python3
"""modcfg adapter selector end to end, each case in a Wine world of its own:
a network namespace holding exactly the interfaces the case needs, a
wineserver started inside it and a copy of the session's prefix. (Wine keeps
listing interfaces that were removed while its services run, so cases that
shape the interfaces never share the session's wineserver.)"""
import unittest

import rig
import mc_ids as mc
from world import World


# Interfaces: (name, MAC, IPv4 address or None) in veth pairs.
THREE_PLUS_ONE = [(("mcs1", "02:00:00:00:10:01", "10.78.1.1"), ("mcs2", "02:00:00:00:10:02", "10.78.2.1")),
                  (("mcs3", "02:00:00:00:10:03", "10.78.3.1"), ("mcs4", "02:00:00:00:10:04", None))]
LATER = (("mcs5", "02:00:00:00:10:05", "10.78.5.1"), ("mcs6", "02:00:00:00:10:06", "10.78.6.1"))


class AdapterSelector(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def entries(self, app):
        sel, items = app.combo(mc.IDC_ADAPTER)
        names = []
        for i, item in enumerate(items):
            number, dot, name = item.partition(".")
            self.assertEqual((number, dot), (str(i + 1), "."), "entry %r" % item)
            names.append(name)
        return sel, names

    def test_adapters_listed_in_the_system_order_and_followed_by_the_choice(self):
        world = World(self.s, "a", THREE_PLUS_ONE)
        try:
            known = {n: (mac, addr) for pair in THREE_PLUS_ONE + [LATER] for n, mac, addr in pair}
            app = world.session.start("modcfg", locale="en_US.UTF-8")
            try:
                sel, names = self.entries(app)
                self.assertEqual(sel, 0, "the first entry is selected")
                self.assertEqual(sorted(names), ["mcs1", "mcs2", "mcs3", "mcs4"])
                # Choosing the third entry, then Refresh after two more
                # adapters appeared: the list anew, the first entry selected.
                app.select(mc.IDC_ADAPTER, 2)
                self.assertEqual(app.combo(mc.IDC_ADAPTER)[0], 2)
                world.add_pair(LATER[0], LATER[1])
                app.click(mc.IDC_ADAPTER_REFRESH)
                sel, later_names = self.entries(app)
                self.assertEqual(sel, 0)
                self.assertEqual(later_names[:4], names, "the system's order is kept")
                self.assertEqual(sorted(later_names), ["mcs1", "mcs2", "mcs3", "mcs4", "mcs5", "mcs6"])
                self.assertTrue(app.enabled(mc.IDC_ADAPTER_REFRESH))
            finally:
                app.close()
            # Inside the program: the LocalAdapter follows the selection and
            # the refresh, with each entry's address and MAC (an adapter
            # without IPv4 gives 0.0.0.0).
            r = world.session.wine_run(self.s.exe("modcfg_glue_tests"),
                                       ["--gtest_filter=MainDialogTest.AdapterSelector*"],
                                       env={"MODCFG_EXPECT_ADDRESSES":
                                            ",".join(known[n][1] or "0.0.0.0" for n in later_names),
                                            "MODCFG_EXPECT_MACS": ",".join(known[n][0] for n in later_names)},
                                       timeout=120)
            out = r.stdout.decode("utf-8", "replace")
            self.assertEqual(r.returncode, 0, out[-3000:])
            self.assertIn("[  PASSED  ] 1 test", out)
        finally:
            world.cleanup()

    def test_no_adapter_leaves_the_selector_empty(self):
        world = World(self.s, "n", [])
        try:
            app = world.session.start("modcfg", locale="zh_CN.UTF-8")
            try:
                self.assertEqual(app.combo(mc.IDC_ADAPTER), (-1, []))
                # Choosing and refreshing change nothing and show nothing.
                app.post(0x111, (1 << 16) | mc.IDC_ADAPTER, 0)   # CBN_SELCHANGE with no entries
                app.click(mc.IDC_ADAPTER_REFRESH)
                self.assertEqual(app.combo(mc.IDC_ADAPTER), (-1, []))
                app.no_box(0.3)
                self.assertTrue(app.alive())
                # A search has no address to bind: the bind error, no
                # request, the button and the selector enabled again.
                app.click(mc.IDC_SEARCH)
                app.wait_text(mc.IDC_STATUS, "操作状态:bind error : 10049")
                self.assertTrue(app.enabled(mc.IDC_SEARCH))
                self.assertTrue(app.enabled(mc.IDC_ADAPTER))
                app.no_box(0.3)
                self.assertEqual(app.text(mc.IDC_STATUS), "操作状态:bind error : 10049",
                                 "no closing text after a bind error")
            finally:
                app.close()
        finally:
            world.cleanup()


if __name__ == "__main__":
    rig.main()
