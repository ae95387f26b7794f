#!/usr/bin/env python3
"""Control identifiers for the end-to-end tests and benchmarks, taken from
each program's resource.h at build time, so that Python code names a
control as the program does and follows any renumbering.

    control_ids.py OUT_DIR STAMP MODULE=RESOURCE_H[:RC,...] ... -- PY_FILE ...

For each MODULE (e.g. lb_ids) it writes OUT_DIR/MODULE.py with one constant
per numeric #define of RESOURCE_H. It fails (and writes no STAMP) when

  - a #define of the header has a value it cannot read,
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
NUMBER = re.compile(r"^\(?\s*(-?)\s*(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*\s*\)?$")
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


def read_header(path):
    """{name: value} of every #define with a number (or the name of an
    earlier one) as its value; guards without a value are skipped."""
    ids = {}
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            m = DEFINE.match(strip_comment(raw))
            if not m or not m.group(2):
                continue
            name, value = m.group(1), m.group(2).strip()
            n = NUMBER.match(value)
            if n:
                ids[name] = int(n.group(2), 0) * (-1 if n.group(1) else 1)
            elif value in ids:
                ids[name] = ids[value]
            else:
                raise Failure("%s:%d: cannot read the value of %s: %r" % (path, no, name, value))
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
            header, _, rcs = paths.partition(":")
            ids = read_header(header)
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
