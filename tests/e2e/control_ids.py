#!/usr/bin/env python3
"""Control identifiers for the end-to-end tests and benchmarks, taken from
each program's resource.h at build time, so that Python code names a
control as the program does, and checked against the pinned list of each
program's identifiers.

    control_ids.py OUT_DIR STAMP MODULE=RESOURCE_H[:RC,...][@PINNED] ... -- PY_FILE ...

For each MODULE (e.g. lb_ids) it writes OUT_DIR/MODULE.py with one constant
per numeric #define of RESOURCE_H. It fails (and writes no STAMP) when

  - RESOURCE_H differs from the PINNED list of names and numbers: the
    identifiers are the programs' interface (tools and the tests drive the
    windows by them), so a renamed, renumbered, removed or added identifier
    is a deliberate change made in both places, never a silent one,
  - a dialog of one of the listed .rc files gives two of its controls the
    same identifier (a renumbering that collides), or
  - a Python file uses a name that a module does not define (a control that
    was renamed or removed): `import lb_ids as lb` ... `lb.IDC_X`, or
    `from lb_ids import IDC_X`.

The build runs it whenever a header, a .rc file or a Python file changes;
the tests depend on its STAMP.
"""
import ast
import os
import re
import sys

DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)(?:\s+(.*?))?\s*$")
DIALOG_START = re.compile(r"^\s*([A-Za-z_]\w*|\d+)\s+DIALOG(?:EX)?\b")
IDENT = re.compile(r"\b[A-Za-z_]\w*\b")
# Identifiers the dialog templates use that are not in resource.h: the
# system's own button identifiers.
SYSTEM_IDS = {"IDOK": 1, "IDCANCEL": 2, "IDABORT": 3, "IDRETRY": 4, "IDIGNORE": 5, "IDYES": 6, "IDNO": 7}


class Failure(Exception):
    pass


def strip_comment(line):
    line = re.sub(r"/\*.*?\*/", "", line)
    return line.split("//", 1)[0]


def evaluate(text, ids):
    """The value of a #define: an integer (decimal or hexadecimal, with
    suffixes) or arithmetic (+ - * | << >> and parentheses) over integers
    and names defined before; None for anything else."""
    text = re.sub(r"\b(0[xX][0-9A-Fa-f]+|\d+)[uUlL]+\b", r"\1", text)
    try:
        tree = ast.parse(text, mode="eval")
    except SyntaxError:
        return None
    ops = {ast.Add: lambda a, b: a + b, ast.Sub: lambda a, b: a - b, ast.Mult: lambda a, b: a * b,
           ast.BitOr: lambda a, b: a | b, ast.LShift: lambda a, b: a << b, ast.RShift: lambda a, b: a >> b}

    def value(node):
        if isinstance(node, ast.Constant) and isinstance(node.value, int):
            return node.value
        if isinstance(node, ast.Name) and node.id in ids:
            return ids[node.id]
        if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
            return -value(node.operand)
        if isinstance(node, ast.BinOp) and type(node.op) in ops:
            return ops[type(node.op)](value(node.left), value(node.right))
        raise ValueError(ast.dump(node))
    try:
        return value(tree.body)
    except ValueError:
        return None


def read_header(path):
    """{name: value} of every #define whose value is a number or arithmetic
    over numbers and earlier names. Guards without a value and macros of
    anything else (texts, say) are left out: a test that names one fails the
    check as naming no identifier."""
    ids = {}
    with open(path, encoding="utf-8") as f:
        for raw in f:
            m = DEFINE.match(strip_comment(raw))
            if not m or not m.group(2) or "(" in m.group(1):
                continue
            v = evaluate(m.group(2).strip(), ids)
            if v is not None:
                ids[m.group(1)] = v
    return ids


def dialog_collisions(rc_path, ids):
    """Messages for every dialog of the .rc file in which two controls share
    one identifier."""
    problems = []
    known = dict(SYSTEM_IDS, **ids)
    dialog, seen, depth = None, {}, 0
    with open(rc_path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = strip_comment(raw).strip()
            m = DIALOG_START.match(line)
            if m and dialog is None:
                dialog, seen, depth = m.group(1), {}, 0
                continue
            if dialog is None:
                continue
            if line in ("BEGIN", "{"):
                depth += 1
                continue
            if line in ("END", "}"):
                depth -= 1
                if depth == 0:
                    dialog = None
                continue
            if depth == 0:
                continue      # STYLE, CAPTION, FONT, MENU lines of the header
            # A control line: its identifier is the first name of resource.h on it.
            name = next((w for w in IDENT.findall(re.sub(r'"[^"]*"', "", line)) if w in known), None)
            if name is None:
                continue
            value = known[name]
            if value < 0:
                continue      # IDC_STATIC labels share -1 by design
            if value in seen and seen[value][0] != name:
                problems.append("%s:%d: dialog %s: %s and %s (line %d) both have identifier %d"
                                % (rc_path, no, dialog, name, seen[value][0], seen[value][1], value))
            seen.setdefault(value, (name, no))
    return problems


def read_pinned(path):
    """{name: value} of a pinned list: one `NAME VALUE` pair a line; blank
    lines and lines starting with # are skipped."""
    pinned = {}
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2 or not parts[1].lstrip("-").isdigit():
                raise Failure("%s:%d: expected NAME VALUE" % (path, no))
            pinned[parts[0]] = int(parts[1])
    return pinned


def pinned_differences(header, ids, path, pinned):
    """Messages for every identifier of the header that the pinned list does
    not hold with the same value, and every pinned one the header lost."""
    problems = []
    for name, value in ids.items():
        if name not in pinned:
            problems.append("%s: %s = %d is not in %s (add it there if the new identifier is meant)"
                            % (header, name, value, path))
        elif pinned[name] != value:
            problems.append("%s: %s is %d, but %s pins it as %d (renumbered?)"
                            % (header, name, value, path, pinned[name]))
    for name, value in pinned.items():
        if name not in ids:
            problems.append("%s: %s (%d, pinned in %s) is missing (renamed or removed?)"
                            % (header, name, value, path))
    return problems


def module_text(name, header, ids):
    lines = ['"""Control and resource identifiers of %s, generated at build time' % os.path.basename(header),
             'from %s: do not edit."""' % header, ""]
    for key, value in ids.items():
        lines.append("%s = %d" % (key, value))
    lines.append("")
    return "\n".join(lines)


def used_names(path, modules):
    """(line, module, name) of every use of a name of the given modules in a
    Python file."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    aliases = {}
    uses = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for a in node.names:
                if a.name in modules:
                    aliases[a.asname or a.name] = a.name
        elif isinstance(node, ast.ImportFrom) and node.module in modules:
            for a in node.names:
                if a.name == "*":
                    raise Failure("%s:%d: import the names of %s one by one or through the module, not with *"
                                  % (path, node.lineno, node.module))
                uses.append((node.lineno, node.module, a.name))
    for node in ast.walk(tree):
        if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name) and node.value.id in aliases:
            uses.append((node.lineno, aliases[node.value.id], node.attr))
    return uses


def main(argv):
    if "--" not in argv or len(argv) < 4:
        print(__doc__)
        return 2
    sep = argv.index("--")
    out_dir, stamp, specs, py_files = argv[1], argv[2], argv[3:sep], argv[sep + 1:]
    os.makedirs(out_dir, exist_ok=True)
    if os.path.exists(stamp):
        os.remove(stamp)
    tables = {}
    problems = []
    try:
        for spec in specs:
            module, _, paths = spec.partition("=")
            paths, _, pinned_path = paths.partition("@")
            header, _, rcs = paths.partition(":")
            ids = read_header(header)
            if pinned_path:
                problems += pinned_differences(header, ids, pinned_path, read_pinned(pinned_path))
            tables[module] = ids
            text = module_text(module, header, ids)
            target = os.path.join(out_dir, module + ".py")
            old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
            if old != text:
                with open(target, "w", encoding="utf-8") as f:
                    f.write(text)
            for rc in filter(None, rcs.split(",")):
                problems += dialog_collisions(rc, ids)
        for path in py_files:
            for line, module, name in used_names(path, tables):
                if name not in tables[module]:
                    problems.append("%s:%d: %s.%s is not a control of the program (renamed or removed?)"
                                    % (path, line, module, name))
    except (Failure, SyntaxError) as e:
        problems.append(str(e))
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 1
    with open(stamp, "w") as f:
        f.write("control identifiers checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
