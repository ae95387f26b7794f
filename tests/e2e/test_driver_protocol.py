"""The GUI driver's verb table against the rig: every verb the driver offers
has a wrapper in rig.py, every request the rig and the tests make names a
verb of the table with a number of arguments the table allows, and the
driver refuses unknown verbs and missing arguments. And the driver's text
read: a text that the window's thread changes during the read is read whole,
never cut to the length of the text before it."""
import ast
import glob
import os
import unittest

import rig

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# Requests outside the table: "quit" ends the driver's loop.
OUTSIDE_TABLE = {"quit"}

# The controls of tests/programs/driver_text_changes.cpp and the texts that
# each of them goes through in turn.
ON_LENGTH, IN_LOOP = 101, 102
WM_APP_CHURN = 0x8001
CHANGING_TEXTS = ("连接中", "客户端IP:10.77.0.2,端口:50000", "长" + "x" * 200)


def requests_in(path):
    """(line, verb, number of positional arguments after the verb, variable)
    of every drv(...) / request(...) call with a literal verb in a file;
    variable is True when the call passes *args."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    out = []
    for node in ast.walk(tree):
        if not isinstance(node, ast.Call) or not isinstance(node.func, ast.Attribute):
            continue
        if node.func.attr not in ("drv", "request") or not node.args:
            continue
        verb = node.args[0]
        if not isinstance(verb, ast.Constant) or not isinstance(verb.value, str):
            continue
        starred = any(isinstance(a, ast.Starred) for a in node.args[1:])
        out.append((node.lineno, verb.value, len(node.args) - 1, starred))
    return out


def arity(args):
    """(required, most) arguments of a table entry: "[X]" may be left out."""
    words = args.split()
    return sum(1 for w in words if not w.startswith("[")), len(words)


class VerbTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()
        cls.driver = cls.s.driver()
        cls.table = {v: (a, r) for v, a, r in cls.driver.verbs()}

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def test_the_table_describes_every_verb(self):
        self.assertIn("verbs", self.table)
        self.assertIn("start", self.table)
        for verb, (args, reply) in self.table.items():
            self.assertTrue(reply, "verb %s has no reply description" % verb)
            for word in args.split():
                self.assertRegex(word, r"^\[?[A-Z][A-Z_]*\]?$", "argument of %s" % verb)

    def test_every_verb_has_a_wrapper_in_the_rig(self):
        used = {verb for _, verb, _, _ in requests_in(os.path.join(HERE, "rig.py"))}
        self.assertEqual(sorted(set(self.table) - used), [], "verbs without a wrapper in rig.py")

    def test_every_request_names_a_verb_with_allowed_arguments(self):
        files = [os.path.join(HERE, "rig.py")] + sorted(glob.glob(os.path.join(HERE, "*.py"))) + \
            sorted(glob.glob(os.path.join(ROOT, "bench", "*.py")))
        checked = 0
        for path in dict.fromkeys(files):
            for line, verb, count, starred in requests_in(path):
                where = "%s:%d" % (os.path.relpath(path, ROOT), line)
                if verb in OUTSIDE_TABLE:
                    continue
                self.assertIn(verb, self.table, "%s: unknown verb %r" % (where, verb))
                low, high = arity(self.table[verb][0])
                if starred:
                    self.assertLessEqual(count - 1, high, where)
                else:
                    self.assertTrue(low <= count <= high, "%s: %s takes %d to %d arguments, given %d"
                                    % (where, verb, low, high, count))
                checked += 1
        self.assertGreater(checked, len(self.table), "the scan found the rig's requests")

    def test_refusals(self):
        cases = [
            (("noverb",), "unknown command noverb"),
            (("text",), "missing argument 1"),
            (("settext", "0", ""), "no such window"),
            (("waitexit",), "missing argument 1"),
            (("waitexit", "12345", "0"), "process not started by this driver"),
        ]
        for request, message in cases:
            with self.subTest(request=request):
                with self.assertRaises(rig.DriverError) as ctx:
                    self.driver.request(*request)
                self.assertIn(message, str(ctx.exception))
        # The driver goes on answering after refusals.
        self.assertEqual(self.driver.request("ping"), ["pong"])


class TextRead(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = rig.Session.get().start("driver_text_changes")

    @classmethod
    def tearDownClass(cls):
        cls.app.close()

    def test_a_text_changed_between_its_length_and_its_text_is_read_whole(self):
        # The control takes its next text each time it answers for its
        # length: each read sees the change between the two messages.
        for _ in range(6):
            self.assertIn(self.app.text(ON_LENGTH), CHANGING_TEXTS)
            # "state" and "children" read texts the same way.
            self.assertIn(self.app.state(ON_LENGTH)["text"], CHANGING_TEXTS)
            control = [c for c in self.app.children() if c["id"] == ON_LENGTH]
            self.assertIn(control[0]["text"], CHANGING_TEXTS)

    def test_a_text_changed_over_and_over_is_read_whole(self):
        self.app.post(WM_APP_CHURN)
        seen = set()
        for _ in range(300):
            text = self.app.text(IN_LOOP)
            self.assertIn(text, CHANGING_TEXTS)
            seen.add(text)
        self.assertGreater(len(seen), 1, "the text changed while it was read")


if __name__ == "__main__":
    rig.main()
