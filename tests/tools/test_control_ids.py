"""The build step that turns resource.h into the tests' identifier modules
(tests/e2e/control_ids.py): what it generates, and each reason it fails the
build."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(os.path.dirname(HERE), "e2e", "control_ids.py")

HEADER = """\
// identifiers
#pragma once
#define IDD_MAIN                101
#define IDC_SEND                1023
#define IDC_NEXT                (IDC_SEND + 1)
#define IDM_FLAG                0x0010u
#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif
#define APP_TITLE               L"title"
"""

RC = """\
IDD_MAIN DIALOGEX 0, 0, 100, 50
CAPTION "Main"
FONT 10, "x"
BEGIN
    LTEXT           "label", IDC_STATIC, 1, 1, 10, 8
    LTEXT           "other", IDC_STATIC, 1, 9, 10, 8
    PUSHBUTTON      "Send", IDC_SEND, 1, 20, 40, 12
    PUSHBUTTON      "Next", IDC_NEXT, 50, 20, 40, 12
    DEFPUSHBUTTON   "OK", IDOK, 1, 35, 40, 12
END
"""

PINNED = """\
# pinned identifiers
IDD_MAIN 101
IDC_SEND   1023
IDC_NEXT 1024
IDM_FLAG 16
IDC_STATIC -1
"""


class ControlIds(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))
        return path

    def run_tool(self, header=HEADER, rc=RC, python="", pinned=None):
        h = self.write("resource.h", header)
        r = self.write("app.rc", rc)
        py = self.write("test_x.py", python)
        out = os.path.join(self.dir.name, "ids")
        stamp = os.path.join(out, "checked.stamp")
        spec = "app_ids=%s:%s" % (h, r)
        if pinned is not None:
            spec += "@" + self.write("pinned.txt", pinned)
        proc = subprocess.run([sys.executable, TOOL, out, stamp, spec, "--", py],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return proc, out, os.path.exists(stamp)

    def test_module_holds_every_numeric_identifier(self):
        proc, out, stamped = self.run_tool(python="import app_ids as a\nx = (a.IDC_SEND, a.IDC_NEXT)\n")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(stamped)
        values = {}
        with open(os.path.join(out, "app_ids.py"), encoding="utf-8") as f:
            exec(f.read(), values)
        got = {k: v for k, v in values.items() if k.isupper()}
        self.assertEqual(got, {"IDD_MAIN": 101, "IDC_SEND": 1023, "IDC_NEXT": 1024, "IDM_FLAG": 16, "IDC_STATIC": -1})

    def test_failures(self):
        renamed = HEADER.replace("IDC_SEND ", "IDC_SEND_BUTTON ").replace("(IDC_SEND ", "(IDC_SEND_BUTTON ")
        renamed_rc = RC.replace("IDC_SEND,", "IDC_SEND_BUTTON,")
        collision = HEADER.replace("1023", "1024").replace("(IDC_SEND + 1)", "1024")
        cases = [
            ("a renamed control a test still names",
             dict(header=renamed, rc=renamed_rc, python="import app_ids as a\na.IDC_SEND\n"),
             "test_x.py:2: app_ids.IDC_SEND is not a control"),
            ("a name imported from the module", dict(python="from app_ids import IDC_SENT\n"),
             "app_ids.IDC_SENT is not a control"),
            ("a star import", dict(python="from app_ids import *\n"), "not with *"),
            ("two controls of a dialog on one identifier", dict(header=collision),
             "dialog IDD_MAIN: IDC_NEXT and IDC_SEND (line 7) both have identifier 1024"),
            ("a Python file that does not parse", dict(python="def (:\n"), "test_x.py"),
        ]
        for what, kw, message in cases:
            with self.subTest(what):
                proc, _, stamped = self.run_tool(**kw)
                self.assertEqual(proc.returncode, 1, proc.stderr)
                self.assertFalse(stamped)
                self.assertIn(message, proc.stderr)

    def test_without_a_pinned_list_a_renumbered_control_is_followed(self):
        proc, out, stamped = self.run_tool(header=HEADER.replace("1023", "1998"),
                                           python="import app_ids as a\na.IDC_SEND\n")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(out, "app_ids.py"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("IDC_SEND = 1998\n", text)
        self.assertIn("IDC_NEXT = 1999\n", text)

    def test_pinned_list_holds_every_identifier_as_it_is(self):
        proc, _, stamped = self.run_tool(pinned=PINNED)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(stamped)
        cases = [
            ("a renumbered control", dict(header=HEADER.replace("1023", "1998")),
             "IDC_SEND is 1998, but %s pins it as 1023 (renumbered?)"),
            ("a renamed control",
             dict(header=HEADER.replace("IDC_SEND ", "IDC_SEND_BUTTON ").replace("(IDC_SEND ", "(IDC_SEND_BUTTON "),
                  rc=RC.replace("IDC_SEND,", "IDC_SEND_BUTTON,")),
             "IDC_SEND (1023, pinned in %s) is missing"),
            ("an identifier added to the header only", dict(header=HEADER + "#define IDC_NEW 1100\n"),
             "IDC_NEW = 1100 is not in %s"),
            ("a malformed pinned line", dict(pinned=PINNED + "IDC_ODD one\n"), "expected NAME VALUE"),
        ]
        for what, kw, message in cases:
            with self.subTest(what):
                kw.setdefault("pinned", PINNED)
                proc, _, stamped = self.run_tool(**kw)
                self.assertEqual(proc.returncode, 1, proc.stderr)
                self.assertFalse(stamped)
                self.assertIn(message.replace("%s", os.path.join(self.dir.name, "pinned.txt")), proc.stderr)


if __name__ == "__main__":
    unittest.main()
