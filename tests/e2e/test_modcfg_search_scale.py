#!/usr/bin/env python3
"""modcfg search at scale: 250 simulated modules replying 1 ms apart are all
listed, each once, in the order heard, twice in a row; in Chinese, with a
module whose name is GBK text."""
import unittest

import rig
from test_modcfg_search import LIST, SEARCH, STATUS, Modsim

ZH_FINISHED = "操作状态:设备搜索完成!"


class ModcfgSearchScale(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def test_250_modules_one_ms_apart(self):
        gbk = b"mac=02:5A:51:EE:00:01,ip=10.0.0.1,ver=8,name=" + "网关模块".encode("gbk")
        with Modsim(self.s, "--module", gbk, "--count", "250", "--pace", "1") as sim:
            app = self.s.start("modcfg", locale="zh_CN.UTF-8")
            try:
                expected_macs = ["02:5A:51:EE:00:01"] + ["02:5A:51:00:%02X:%02X" % (g >> 8, g & 255)
                                                         for g in range(1, 251)]
                for round_ in range(2):
                    app.click(SEARCH)
                    app.wait_text(STATUS, ZH_FINISHED, timeout=20)
                    rows = app.lv_rows(LIST)
                    self.assertEqual([r[2] for r in rows], expected_macs, "round %d" % round_)
                    self.assertEqual(rows[0], ["网关模块", "10.0.0.1", "02:5A:51:EE:00:01", "8"])
                    self.assertEqual(rows[1], ["ZQ-0001", "192.168.10.2", "02:5A:51:00:00:01", "11"])
                    self.assertEqual(rows[250], ["ZQ-0250", "192.168.11.1", "02:5A:51:00:00:FA", "10"])
                self.assertEqual(sim.stats().get("replies"), 2 * 251)
            finally:
                app.close()


if __name__ == "__main__":
    rig.main()
