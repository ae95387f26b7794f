"""modcfg saves and loads the record as a .cfg file: the name formed, the
bytes written at offset 0 without truncating, the load of long, short and
read-only files, the display that a loaded record chooses, and the round
trip of a module's record through a file and back to the simulator."""
import os

import rig
import mc_ids as mc
from modcfg_config_util import (LPORT, P0, P1, ConfigCase, Record, choose_file, diff, expected_store,
                                get_config, immutable, load, module, read, save_as, search, tfile, two_port_page,
                                wait_dialog_closed, wait_other_box)


class Files(ConfigCase):

    def fresh(self, name):
        win, path = tfile(self.s, name)
        for p in (path, path + ".cfg", path + ".cfg.cfg"):
            if os.path.exists(p):
                immutable(self.s, p, False)
                os.remove(p)
        return win, path

    def test_save_forms_the_name_and_keeps_a_longer_files_tail(self):
        app = self.app()
        rec = Record()
        win, path = self.fresh("src.cfg")
        rec.write(path)
        load(app, win)
        want = expected_store(rec.bytes(), save=True)

        # "a" writes a.cfg, exactly the record.
        win_a, path_a = self.fresh("a")
        save_as(app, win_a)
        self.assertEqual(read(path_a + ".cfg"), want)
        self.assertFalse(os.path.exists(path_a))

        # Choosing the existing a.cfg asks before overwriting it, then writes
        # a.cfg.cfg and leaves a.cfg alone.
        app.set_text(mc.IDC_NAME, "Second")
        app.click(mc.IDC_SAVE_CONFIG)
        dlg = choose_file(app, win_a + ".cfg")
        prompt = wait_other_box(app, dlg)
        self.assertIn(6, [b for b, _ in prompt.buttons], prompt)   # Yes
        prompt.answer("Yes")
        app.wait_box(text="Save Success!").answer("OK")
        self.assertEqual(read(path_a + ".cfg"), want)
        second = read(path_a + ".cfg.cfg")
        self.assertEqual(len(second), 204)
        self.assertEqual(second[5:12], b"Second\0")
        self.assertEqual(second[12:25], want[12:25], "name bytes after the terminator stay")
        self.assertEqual(second[25], 0)

        # Over a 300-byte file: bytes 0..203 rewritten, 204..299 kept.
        win_l, path_l = self.fresh("long")
        old = bytes((i * 7) & 0xFF for i in range(300))
        with open(path_l + ".cfg", "wb") as f:
            f.write(old)
        save_as(app, win_l)
        now = read(path_l + ".cfg")
        self.assertEqual(len(now), 300)
        self.assertEqual(now[:204], second)
        self.assertEqual(now[204:], old[204:])

        # A file that cannot be opened: nothing written, no message.
        win_r, path_r = self.fresh("locked")
        with open(path_r + ".cfg", "wb") as f:
            f.write(b"x" * 10)
        immutable(self.s, path_r + ".cfg", True)
        try:
            app.click(mc.IDC_SAVE_CONFIG)
            wait_dialog_closed(app, choose_file(app, win_r))
            app.no_box(1.0)
            self.assertEqual(read(path_r + ".cfg"), b"x" * 10)
        finally:
            immutable(self.s, path_r + ".cfg", False)

    def test_load_replaces_the_record_and_chooses_the_display(self):
        app = self.app()
        two = Record(name=b"TwoPorts", two_ports=True)
        two.u16(P0 + LPORT, 20108)
        win2, path2 = self.fresh("two.cfg")
        # A longer file: only its first 204 bytes are the record.
        with open(path2, "wb") as f:
            f.write(two.bytes() + b"\xEE" * 96)
        load(app, win2)
        self.assertTrue(app.visible(mc.IDC_TWO_PORT_TAB))
        self.assertFalse(app.visible(mc.IDC_SINGLE_PORT_TAB))
        self.assertEqual(app.text(mc.IDC_NAME), "TwoPorts")
        self.assertEqual(sorted(app.text(rig.ctl(two_port_page(i), mc.IDC_PP_LOCAL_PORT)) for i in (0, 1)),
                         ["1000", "20108"])
        self.assertEqual(app.checked(mc.IDC_PASSWORD_ON), 0)
        win_o, path_o = self.fresh("two_out")
        save_as(app, win_o)
        self.assertEqual(read(path_o + ".cfg"), expected_store(two.bytes(), save=True),
                         diff(read(path_o + ".cfg"), expected_store(two.bytes(), save=True)))

        # Back to one port: the next store leaves ports[0] as the record holds it.
        one = Record(name=b"OnePort")
        win1, path1 = self.fresh("one.cfg")
        one.write(path1)
        load(app, win1)
        self.assertTrue(app.visible(mc.IDC_SINGLE_PORT_TAB))
        self.assertFalse(app.visible(mc.IDC_TWO_PORT_TAB))
        win_p, path_p = self.fresh("one_out")
        save_as(app, win_p)
        saved = read(path_p + ".cfg")
        self.assertEqual(saved, expected_store(one.bytes(), save=True),
                         diff(saved, expected_store(one.bytes(), save=True)))
        self.assertEqual(saved[P0:P1], one.bytes()[P0:P1])

        # A read-only file cannot be loaded: no message, nothing changes.
        win_r, path_r = self.fresh("ro.cfg")
        two.write(path_r)
        immutable(self.s, path_r, True)
        try:
            app.click(mc.IDC_LOAD_CONFIG)
            wait_dialog_closed(app, choose_file(app, win_r))
            app.no_box(1.0)
        finally:
            immutable(self.s, path_r, False)
        self.assertEqual(app.text(mc.IDC_NAME), "OnePort")
        self.assertTrue(app.visible(mc.IDC_SINGLE_PORT_TAB))

        # A file shorter than a record: a success; the bytes it lacks are zero
        # (not those of the record before).
        win_s, path_s = self.fresh("short.cfg")
        with open(path_s, "wb") as f:
            f.write(one.bytes()[:5] + b"Tiny\0")
        load(app, win_s)
        self.assertEqual(app.text(mc.IDC_NAME), "Tiny")
        self.assertEqual(app.ip_get(mc.IDC_IP), "0.0.0.0")
        win_t, path_t = self.fresh("short_out")
        save_as(app, win_t)
        saved = read(path_t + ".cfg")
        self.assertEqual(saved[:10], one.bytes()[:5] + b"Tiny\0")
        self.assertEqual(saved[26:47], bytes(21))
        self.assertEqual(saved[64:74], bytes(10))

    def test_round_trip_through_a_file_back_to_the_simulator(self):
        rec = Record(name=b"RoundTrip", two_ports=True, junk=False)
        sim, app = self.start([module(self.s, rec, "roundtrip")])
        search(app)
        get_config(app)
        # One edit on a page: it travels with its shown value.
        page = two_port_page(0) if app.text(rig.ctl(two_port_page(0),
                                                    mc.IDC_PP_LOCAL_PORT)) == "1000" else two_port_page(1)
        app.set_text(rig.ctl(page, mc.IDC_PP_LOCAL_PORT), "4001")
        win, path = self.fresh("rt")
        save_as(app, win)
        want = bytearray(expected_store(rec.bytes(), save=True))
        want[P1 + LPORT:P1 + LPORT + 2] = (4001).to_bytes(2, "little")
        self.assertEqual(read(path + ".cfg"), bytes(want), diff(read(path + ".cfg"), want))

        # Something else in between, then the file back and out to the module.
        app.set_text(mc.IDC_NAME, "Scratch")
        app.set_text(rig.ctl(page, mc.IDC_PP_LOCAL_PORT), "9")
        load(app, win + ".cfg")
        self.assertEqual(app.text(mc.IDC_NAME), "RoundTrip")
        self.assertEqual(app.text(rig.ctl(page, mc.IDC_PP_LOCAL_PORT)), "4001")
        n = len(sim.requests())
        app.lv_select(mc.IDC_MODULE_LIST, 0)
        app.click(mc.IDC_SET_ALL)
        app.wait_text(mc.IDC_STATUS, "Operation Status:Config Success,device is rebooting,please operate later!",
                      timeout=5)
        sent = sim.requests()[n][30:234]
        self.assertEqual(sent, bytes(want), diff(sent, want))
        self.assertEqual(sim.record(), sent, "the simulator holds what was sent")


if __name__ == "__main__":
    rig.main()
