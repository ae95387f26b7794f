"""The one table of linkbench's texts (linkbench/resources/texts.h), read
from the header itself, so that the tests compare the program's texts with
the pairs the program uses:

    from texts_table import LB
    LB.en("kTitle")            # "Serial and Network Debug Assistant"
    LB.zh("kExitQuestion")     # "确定要退出吗？"
    LB.dialog(lb.IDD_MAIN)     # {"caption": (zh, en), "controls": [(id, (zh, en)), ...], "menu": [...]}

The header keeps a plain form: macros of string literals, pairs of string
literals (TextPair) and lists of them (TextPair NAME[]), and arrays of
{control, pair} (ControlText),
{position, command, pair} (MenuText) and MakeDialogTexts(...) entries, where
a control, command or dialog is an identifier of resource.h, a constant of
the header or a number, and a pair may be written in place or named. Control
identifiers are resolved through the build's lb_ids module when it is
available (a caller outside the rig passes its own resolver); an unnamed
control is UNNAMED (the identifier -1 that a dialog gives it)."""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADER = os.path.join(ROOT, "linkbench", "resources", "texts.h")
UNNAMED = -1

_TOKEN = re.compile(r'''
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<pre>\#[^\n]*)
  | (?P<name>[A-Za-z_][A-Za-z_0-9]*(?:::[A-Za-z_][A-Za-z_0-9]*)*)
  | (?P<number>-?(?:0x[0-9A-Fa-f]+|\d+))
  | (?P<punct>[{}()\[\],;=&<>*])
''', re.S | re.X)

_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "'": "'", "0": "\0"}


def unescape(literal):
    """The text of a C string literal (UTF-8 source)."""
    body, out, i = literal[1:-1], [], 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            out.append(_ESCAPES[body[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tokens(text):
    pos, out = 0, []
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise ValueError("texts.h: cannot read %r" % text[pos:pos + 40])
        pos = m.end()
        kind = m.lastgroup
        if kind in ("space", "comment"):
            continue
        out.append((kind, m.group()))
    return out


class Table:
    def __init__(self, path=HEADER, resolve=None):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.resolve = resolve or _lb_id
        self.macros, self.pairs, self.arrays, self.numbers, self.lists = {}, {}, {}, {}, {}
        self.dialogs = {}
        for kind, value in tokens(text):
            if kind == "pre":
                m = re.match(r'#\s*define\s+(\w+)\s+((?:"(?:[^"\\]|\\.)*"\s*)+)$', value)
                if m:
                    literals = re.findall(r'"(?:[^"\\]|\\.)*"', m.group(2))
                    self.macros[m.group(1)] = "".join(unescape(s) for s in literals)
        self.toks = [t for t in tokens(text) if t[0] != "pre"]
        self.pos = 0
        self._parse()

    # ---- reading the declarations
    def _peek(self, k=0):
        return self.toks[self.pos + k] if self.pos + k < len(self.toks) else (None, None)

    def _take(self, expected=None):
        kind, value = self._peek()
        if expected is not None and value != expected:
            raise ValueError("texts.h: expected %r, found %r" % (expected, value))
        self.pos += 1
        return value

    def _parse(self):
        while self.pos < len(self.toks):
            kind, value = self._peek()
            if value == "constexpr":
                self._take()
                self._declaration()
            else:
                self._take()

    def _declaration(self):
        type_name = self._take()
        name = self._take()
        array = self._peek()[1] == "["
        if array:
            self._take("[")
            self._take("]")
        if self._peek()[1] == "=":
            self._take("=")
        if type_name in ("TextPair", "platform::TextPair") and array:
            self.lists[name] = self._pairs()
        elif type_name in ("TextPair", "platform::TextPair"):
            self.pairs[name] = self._pair()
        elif type_name == "int":
            self.numbers[name] = int(self._take(), 0)
        elif type_name in ("ControlText", "platform::ControlText"):
            self.arrays[name] = [(self._id(e[0]), e[1]) for e in self._list(2)]
        elif type_name in ("MenuText", "platform::MenuText"):
            self.arrays[name] = [(self._id(e[0]), self._id(e[1]), e[2]) for e in self._list(3)]
        elif type_name in ("DialogTexts", "platform::DialogTexts"):
            self._dialogs()
        self._take(";")

    def _strings(self):
        out = []
        while self._peek()[0] == "string" or self._peek()[1] in self.macros:
            kind, value = self._peek()
            out.append(unescape(value) if kind == "string" else self.macros[value])
            self._take()
        if not out:
            raise ValueError("texts.h: expected a string at %r" % (self._peek(),))
        return "".join(out)

    def _pair(self):
        if self._peek()[0] == "name":
            return self.pairs[self._take()]
        self._take("{")
        zh = self._strings()
        self._take(",")
        en = self._strings()
        self._take("}")
        return zh, en

    def _pairs(self):
        """A list of pairs, each written in place or named."""
        self._take("{")
        out = []
        while self._peek()[1] != "}":
            out.append(self._pair())
            if self._peek()[1] == ",":
                self._take(",")
        self._take("}")
        return out

    def _value(self, last):
        """An identifier or number, or for the last field a pair."""
        if last:
            return self._pair()
        return self._take()

    def _list(self, fields):
        self._take("{")
        out = []
        while self._peek()[1] != "}":
            self._take("{")
            out.append(tuple(self._field(i == fields - 1, i) for i in range(fields)))
            self._take("}")
            if self._peek()[1] == ",":
                self._take(",")
        self._take("}")
        return out

    def _field(self, last, index):
        v = self._value(last)
        if not last:
            self._take(",")
        return v

    def _dialogs(self):
        self._take("{")
        while self._peek()[1] != "}":
            self._take()  # platform::MakeDialogTexts
            self._take("(")
            dialog = self._id(self._take())
            self._take(",")
            caption = self._pair()
            self._take(",")
            controls = self.arrays[self._take()]
            menu = []
            if self._peek()[1] == ",":
                self._take(",")
                menu = self.arrays[self._take()]
            self._take(")")
            self.dialogs[dialog] = {"caption": caption, "controls": controls, "menu": menu}
            if self._peek()[1] == ",":
                self._take(",")
        self._take("}")

    def _id(self, token):
        if re.match(r"-?(0x[0-9A-Fa-f]+|\d+)$", token):
            return int(token, 0)
        if token.endswith("kUnnamedControl"):
            return UNNAMED
        if token in self.numbers:
            return self.numbers[token]
        return self.resolve(token)

    # ---- use
    def zh(self, name):
        return self.pairs[name][0]

    def en(self, name):
        return self.pairs[name][1]

    def choices(self, name):
        """A list of pairs (the choices of a list control, the columns of a
        list view), in its order: [(zh, en), ...]."""
        return self.lists[name]

    def dialog(self, dialog_id):
        return self.dialogs[dialog_id]

    def every_pair(self):
        """Every pair of the table with where it stands."""
        for name, pair in self.pairs.items():
            yield name, pair
        for name, pairs in self.lists.items():
            for i, pair in enumerate(pairs):
                yield "%s[%d]" % (name, i), pair
        for name, entries in self.arrays.items():
            for e in entries:
                yield "%s[%s]" % (name, e[0] if len(e) == 2 else e[1]), e[-1]
        for d, t in self.dialogs.items():
            yield "caption of %s" % d, t["caption"]


def _lb_id(name):
    import lb_ids
    return getattr(lb_ids, name)


_table = None


def table():
    global _table
    if _table is None:
        _table = Table()
    return _table


class _Lazy:
    def __getattr__(self, attr):
        return getattr(table(), attr)


LB = _Lazy()
