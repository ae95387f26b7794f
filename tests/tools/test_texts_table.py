"""linkbench's one table of texts (linkbench/resources/texts.h) as a whole:
both halves of every pair take the same printf arguments, every English half
is plain English text, and no source of linkbench shows a Chinese text that
has no English beside it."""
import os
import re
import sys
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import texts_table  # noqa: E402

# printf conversions, as the table's formats use them.
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?[diouxXcsp%]")


def resource_ids():
    ids = {}
    with open(os.path.join(ROOT, "linkbench", "resources", "resource.h"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#define\s+(\w+)\s+\(?(-?\d+)\)?", line)
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


def string_literals(source):
    """(offset after the literal, text) of every string literal of a C++
    source, comments and character literals skipped."""
    out, i, n = [], 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2) + 2
        elif c == "'":
            i += 1
            while source[i] != "'":
                i += 2 if source[i] == "\\" else 1
            i += 1
        elif c == '"':
            start = i
            i += 1
            while source[i] != '"':
                i += 2 if source[i] == "\\" else 1
            i += 1
            out.append((i, texts_table.unescape(source[start:i])))
        else:
            i += 1
    return out


def lone_chinese(source):
    """(line, text) of every literal of a source that holds non-ASCII text
    but does not stand as the first half of a pair (a comma and an English
    literal follow it), nor as a macro NAME_CHINESE beside NAME_ENGLISH."""
    found = []
    english_macros = set(re.findall(r"#\s*define\s+(\w+)_ENGLISH\b", source))
    for end, text in string_literals(source):
        if text.isascii():
            continue
        pair = re.match(r'\s*(?:[A-Z_][A-Z_0-9]*\s*)*,\s*"((?:[^"\\]|\\.)*)"', source[end:])
        if pair and pair.group(1).isascii():
            continue
        line_start = source.rfind("\n", 0, end) + 1
        macro = re.match(r"\s*#\s*define\s+(\w+)_CHINESE\s", source[line_start:])
        if macro and macro.group(1) in english_macros:
            continue
        found.append((source.count("\n", 0, end) + 1, text))
    return found


class TextsTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ids = resource_ids()
        cls.table = texts_table.Table(resolve=lambda name: ids[name])

    def test_both_halves_take_the_same_arguments(self):
        for where, (zh, en) in self.table.every_pair():
            with self.subTest(where):
                self.assertEqual(CONVERSION.findall(zh), CONVERSION.findall(en), (zh, en))

    def test_english_halves_are_plain_english_text(self):
        for where, (zh, en) in self.table.every_pair():
            with self.subTest(where):
                self.assertTrue(en, "empty English text for %r" % zh)
                self.assertTrue(all(0x20 <= ord(c) < 0x7F or c in "\r\n\t" for c in en), en)

    def test_every_template_has_its_table(self):
        self.assertEqual(set(self.table.dialogs), {v for k, v in resource_ids().items() if k.startswith("IDD_")})

    def test_no_chinese_text_without_english_beside_it(self):
        found = []
        for folder, _, files in os.walk(os.path.join(ROOT, "linkbench")):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        found += ["%s:%d: %r" % (os.path.relpath(path, ROOT), line, text)
                                  for line, text in lone_chinese(f.read())]
        self.assertEqual(found, [], "texts without their English half")

    def test_the_scan_finds_a_lone_chinese_text_and_passes_pairs(self):
        source = textwrap.dedent('''\
            MessageBoxW(w, L"x", L"错误", 0);  // "注释" is a comment
            const TextPair k{"提示", "Notice"};
            const TextPair m{"两行",
                             "two lines"};
            const char c = '"'; const char* d = "未译";
            #define NAME_CHINESE "名称"
            #define NAME_ENGLISH "Name"
            #define OTHER "其他"
            ''')
        self.assertEqual(lone_chinese(source), [(1, "错误"), (5, "未译"), (8, "其他")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
