"""End-to-end rig: runs the real programs under Wine inside the session of
session.py and drives them from outside through the GUI driver
(tools/guidriver), by control ID, as a user would.

    import rig
    import lb_ids as lb
    s = rig.Session.get()
    app = s.start('linkbench', locale='zh_CN.UTF-8')
    app.click(lb.IDC_OPEN_PORT); box = app.wait_box(); box.answer('OK'); app.close()

Controls are named by the identifiers of the program's resource.h: the build
writes them as the modules lb_ids (linkbench) and mc_ids (modcfg) into
<build>/ids, which importing the rig puts on the module path; the build fails
when a test names an identifier that a header no longer defines. A control
inside a child dialog is reached by a path, e.g.
ctl(mc.IDC_TWO_PORT_TAB, "#1", mc.IDC_PP_MODE) for the mode box of the
second page of the two-port tab.

A test file uses unittest and ends with `rig.main()`.
"""
import atexit
import json
import os
import select
import signal
import subprocess
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session as _session  # noqa: E402

# The generated control identifier modules (lb_ids, mc_ids) of the build.
IDS_DIR = os.path.join(_session.build_dir(), "ids")
if not os.path.exists(os.path.join(IDS_DIR, "lb_ids.py")):
    raise ImportError("no control identifiers in %s: build first (scripts/build.sh)" % IDS_DIR)
sys.path.insert(0, IDS_DIR)

ADDR = _session.ADDR
PEER = _session.PEER

VK = {
    "Back": 0x08, "Tab": 0x09, "Return": 0x0D, "Enter": 0x0D, "Shift": 0x10, "Control": 0x11, "Ctrl": 0x11,
    "Escape": 0x1B, "Space": 0x20, "PageUp": 0x21, "PageDown": 0x22, "End": 0x23, "Home": 0x24,
    "Left": 0x25, "Up": 0x26, "Right": 0x27, "Down": 0x28, "Insert": 0x2D, "Delete": 0x2E,
}
# Characters that a key press also types (WM_CHAR after WM_KEYDOWN).
KEY_CHAR = {"Back": 8, "Return": 13, "Enter": 13, "Space": 32, "Tab": 9, "Escape": 27}
BUTTONS = {"OK": 1, "Cancel": 2, "Abort": 3, "Retry": 4, "Ignore": 5, "Yes": 6, "No": 7}
SHOW = {"hide": 0, "normal": 1, "minimize": 6, "maximize": 3, "restore": 9, "show": 5}

WM_COMMAND = 0x0111
BM_CLICK = 0x00F5
# The file name field of the common file dialogs (new style, classic).
FILE_NAME_FIELDS = (0x480, 0x47C)


class DriverError(Exception):
    pass


# The driver's refusal for a window that no longer exists.
WINDOW_GONE = "no such window"


def ctl(*segments):
    """The path of a control below a window: identifiers of controls, "#n"
    for the n-th child dialog (counted from 0) and paths made before,
    outermost first; ctl(page, mc.IDC_PP_MODE) is the mode box of the page
    at the path `page`."""
    return "/".join(str(x).strip("/") for x in segments if str(x).strip("/"))


def _enc(v):
    return urllib.parse.quote(str(v).encode("utf-8"), safe="")


def _dec(v):
    return urllib.parse.unquote(v, encoding="utf-8", errors="surrogateescape")


def _record(field):
    return [_dec(p) for p in field.split(",")] if field else []


def _ip_text(value):
    return "%d.%d.%d.%d" % ((value >> 24) & 255, (value >> 16) & 255, (value >> 8) & 255, value & 255)


def _ip_value(text):
    parts = [int(p) for p in text.split(".")]
    return (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]


class Session:
    """The shared session: Xvfb, namespaces, prefix and wineserver."""
    _current = None

    @classmethod
    def get(cls):
        if cls._current is None:
            cls._current = Session()
        return cls._current

    def __init__(self):
        self.own = False
        if not os.path.exists(_session.state_path()):
            # Run on its own (not under ctest's fixture): make a session and
            # remove it again at exit.
            _session.setup()
            self.own = True
            atexit.register(_session.teardown, True)
        with open(_session.state_path()) as f:
            self.state = json.load(f)
        self.build = _session.build_dir()
        self.bin = os.path.join(self.build, "bin")
        self.ns = self.state["ns"]
        self.peer_ns = self.state["peer_ns"]
        self.veth = self.state["veth"]
        self.veth_peer = self.state["veth_peer"]
        self.ADDR = ADDR
        self.PEER = PEER
        self.com = dict(self.state["com"])
        self.com_program = dict(self.state["com_program"])
        self.tdrive = self.state["tdrive"]
        self.tmp = self.state["tmp"]
        self.display = self.state["display"]
        self.prefix = self.state["prefix"]
        self.kill_strays()

    # ---- the COM ports' pty pairs
    def remove_com_port(self, port):
        """Removes the pty pair of a mapped COM port (an adapter unplugged).
        A test that does so makes it again (make_com_port) before it ends."""
        _session.remove_com_port(self.state, _session.state_dir(), port)

    def make_com_port(self, port):
        """Makes the pty pair of a removed COM port again, at the same paths."""
        _session.make_com_port(self.state, _session.state_dir(), port)
        self.com = dict(self.state["com"])
        self.com_program = dict(self.state["com_program"])

    # ---- Linux commands inside the namespaces
    def host_popen(self, argv, **kw):
        return subprocess.Popen(_session.in_ns(self.ns, argv), **kw)

    def peer_popen(self, argv, **kw):
        return subprocess.Popen(_session.in_ns(self.peer_ns, argv), **kw)

    def host_run(self, argv, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return subprocess.run(_session.in_ns(self.ns, argv), **kw)

    def peer_run(self, argv, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return subprocess.run(_session.in_ns(self.peer_ns, argv), **kw)

    # ---- Wine
    def env(self, locale="zh_CN.UTF-8", debug="-all", extra=None):
        e = _session.wine_env(self.state, locale, debug)
        if extra:
            e.update(extra)
        return e

    def winpath(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def exe(self, name):
        path = os.path.join(self.bin, name if name.endswith(".exe") else name + ".exe")
        if not os.path.exists(path):
            raise FileNotFoundError(path)
        return path

    def wine_run(self, exe_path, args=(), env=None, locale="zh_CN.UTF-8", timeout=300, **kw):
        """Runs a Windows console program inside the session and waits."""
        e = self.env(locale, extra=env)
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return subprocess.run(_session.in_ns(self.ns, ["wine", exe_path] + list(args)), env=e,
                              stdin=subprocess.DEVNULL, timeout=timeout, **kw)

    def start(self, program, locale="zh_CN.UTF-8", args="", env=None, debug="-all", stderr_path=None,
              sync_passes=1):
        """Starts a program (linkbench, modcfg) and waits for its main window.
        sync_passes: see App.sync_passes."""
        return App(self, self.exe(program), locale, args, env, debug, stderr_path, sync_passes)

    def driver(self, env=None):
        """A GUI driver of its own, without a program (App starts its own)."""
        return Driver(self, self.env(extra=env))

    def kill_strays(self):
        """Kills programs of this build left running by an earlier test."""
        marker = self.winpath(self.bin).lower()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmd = f.read().decode("utf-8", "replace").lower()
            except OSError:
                continue
            if marker in cmd:
                _session.kill_pid(int(pid), signal.SIGKILL)

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


class Box:
    """A message box or dialog of the program other than its main window."""

    def __init__(self, app, rec):
        self.app = app
        self.hwnd = int(rec[0])
        self.caption = rec[1]
        self.text = rec[2]
        self.owner = int(rec[3])
        self.buttons = []
        for b in rec[4:]:
            i, _, t = b.partition(":")
            self.buttons.append((int(i), t))

    def answer(self, button):
        bid = BUTTONS.get(button, button) if isinstance(button, str) else button
        if isinstance(bid, str):
            matches = [i for i, t in self.buttons if t == bid]
            if not matches:
                raise DriverError("no button %r in %r" % (button, self.buttons))
            bid = matches[0]
        self.app.drv("post", self.hwnd, "", WM_COMMAND, bid, 0)
        deadline = time.time() + 5
        while time.time() < deadline:
            if not any(b.hwnd == self.hwnd for b in self.app.boxes()):
                return
            time.sleep(0.02)
        raise DriverError("box %r did not close" % self.caption)

    def __repr__(self):
        return "Box(%r, %r, %r)" % (self.caption, self.text, self.buttons)


class Driver:
    """The GUI driver (tools/guidriver) under Wine in the session's namespace.
    Its verbs, their arguments and replies are listed in the driver's verb
    table (tools/guidriver/guidriver.cpp), which the driver also gives as the
    reply to "verbs"; App's methods are thin wrappers over them."""

    def __init__(self, session, env, stderr_path=None):
        # The driver is started again once if its Wine process ends before it
        # answers (seen rarely while the previous test's processes were still
        # going away).
        for attempt in (1, 2):
            err = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
            self.proc = subprocess.Popen(_session.in_ns(session.ns, ["wine", session.exe("guidriver")]), env=env,
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err)
            try:
                self.request("ping", timeout=30)
            except DriverError:
                self.proc.kill()
                self.proc.wait()
                if attempt == 2:
                    raise
                print("rig: the driver ended before it answered; starting it once more", file=sys.stderr)
                continue
            break

    def request(self, *args, timeout=30):
        """Sends one request (verb and arguments) and returns the reply's
        fields; an "ERR" reply, a time-out or the driver's end raise DriverError."""
        line = "\t".join(_enc(a) for a in args) + "\n"
        try:
            self.proc.stdin.write(line.encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise DriverError("driver ended")
        fd = self.proc.stdout.fileno()
        buf = b""
        deadline = time.time() + timeout
        while not buf.endswith(b"\n"):
            left = deadline - time.time()
            if left <= 0:
                raise DriverError("driver timed out on %r" % (args,))
            r, _, _ = select.select([fd], [], [], left)
            if r:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise DriverError("driver ended")
                buf += chunk
        fields = buf.decode().rstrip("\r\n").split("\t")
        if fields[0] != "OK":
            raise DriverError("%s: %s" % (args[0], _dec(fields[1]) if len(fields) > 1 else "?"))
        return fields[1:]

    def verbs(self):
        """The driver's verb table: [(verb, arguments, reply), ...]."""
        return [tuple(_record(f)) for f in self.request("verbs") if f]

    def close(self):
        try:
            self.request("quit", timeout=2)
        except (DriverError, OSError):
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class App:
    """A running program under test with its driver.

    sync_passes: how many times each click, selection, key stroke and mouse
    action waits for the window's thread (App.sync) before it returns. One
    wait drains what the action posted; a further wait also lets the thread
    handle what the handlers posted in turn (a record shown by a read posts
    its final refresh, for example), which the modcfg configuration tests
    read at once."""

    def __init__(self, session, exe, locale, args, env, debug, stderr_path, sync_passes=1):
        self.s = session
        self.sync_passes = sync_passes
        self.pid = None
        self.main = None
        self.driver = Driver(session, session.env(locale, debug, env), stderr_path)
        self.proc = self.driver.proc
        # A program that fails to start is reported by the driver, which has
        # already made a second try where Wine's own process start-up failed.
        reply = self.drv("start", session.winpath(exe), args, 30000, timeout=60)
        self.pid, self.main = int(reply[0]), int(reply[1])

    # ---- driver
    def drv(self, *args, timeout=30):
        """One driver request (see Driver.request)."""
        return self.driver.request(*args, timeout=timeout)

    def _w(self, win):
        return self.main if win is None else win

    @staticmethod
    def _p(ctl):
        return "" if ctl is None else str(ctl)

    # ---- texts, buttons, states
    def text(self, ctl=None, win=None):
        return _dec(self.drv("text", self._w(win), self._p(ctl))[0])

    def set_text(self, ctl, text, win=None):
        self.drv("settext", self._w(win), self._p(ctl), text, timeout=120)

    def click(self, ctl, win=None):
        self.drv("click", self._w(win), self._p(ctl))
        self._settle(win)

    def checked(self, ctl, win=None):
        return int(self.drv("checked", self._w(win), self._p(ctl))[0])

    def select(self, ctl, index, win=None):
        self.drv("select", self._w(win), self._p(ctl), index)
        self._settle(win)

    def combo(self, ctl, win=None):
        r = self.drv("combo", self._w(win), self._p(ctl))
        return int(r[0]), [_dec(x) for x in r[1:]]

    def state(self, ctl=None, win=None):
        r = _record(self.drv("state", self._w(win), self._p(ctl))[0])
        return self._described(r)

    @staticmethod
    def _described(r):
        return {"hwnd": int(r[0]), "id": int(r[1]), "cls": r[2], "text": r[3], "style": int(r[4]), "exstyle": int(r[5]),
                "x": int(r[6]), "y": int(r[7]), "w": int(r[8]), "h": int(r[9]), "enabled": r[10] == "1",
                "visible": r[11] == "1", "parent": int(r[12])}

    def enabled(self, ctl, win=None):
        return self.state(ctl, win)["enabled"]

    def visible(self, ctl, win=None):
        return self.state(ctl, win)["visible"]

    def rect(self, ctl, win=None):
        r = self.drv("rect", self._w(win), self._p(ctl))
        return tuple(int(x) for x in r)

    def client_size(self, win=None):
        r = self.drv("client", self._w(win), "")
        return int(r[0]), int(r[1])

    def origin(self, ctl=None, win=None):
        """Screen (and X root) position of the client area."""
        r = self.drv("origin", self._w(win), self._p(ctl))
        return int(r[0]), int(r[1])

    def children(self, win=None, ctl=None):
        return [self._described(_record(f)) for f in self.drv("children", self._w(win), self._p(ctl)) if f]

    def find(self, ctl, win=None):
        return int(self.drv("find", self._w(win), self._p(ctl))[0])

    # ---- keyboard and mouse
    # Posted keys go through the program's message loop and dialog manager, as
    # the system's do: the loop translates a key down into its character, and
    # the dialog manager acts on Enter, Esc and Tab. Posted modifier keys reach
    # the control as messages but do not change the key state that the
    # translation reads. Sent keys go straight to the control's window
    # procedure as key down, character and key up, with the character chosen
    # here; that is how text is typed into edit controls.
    def keydown(self, ctl, key, win=None):
        self.drv("key", self._w(win), self._p(ctl), "down", VK.get(key, key) if isinstance(key, str) else key)

    def keyup(self, ctl, key, win=None):
        self.drv("key", self._w(win), self._p(ctl), "up", VK.get(key, key) if isinstance(key, str) else key)

    def char(self, ctl, ch, win=None):
        self.drv("key", self._w(win), self._p(ctl), "char", ord(ch) if isinstance(ch, str) else ch)

    @staticmethod
    def _vk_char(key, shift, ctrl):
        if len(key) == 1:
            vk = ord(key.upper())
            ch = (ord(key.upper()) - 64) if ctrl and key.isalpha() else ord(key)
        else:
            vk = VK[key]
            ch = KEY_CHAR.get(key)
        return vk, ch

    def key(self, ctl, key, shift=False, ctrl=False, win=None):
        """One posted key stroke (down, up); the program's loop makes the
        character. For dialog keys (Return, Escape, Tab) and plain keys."""
        vk, _ = self._vk_char(key, shift, ctrl)
        if shift:
            self.keydown(ctl, "Shift", win)
        if ctrl:
            self.keydown(ctl, "Control", win)
        self.keydown(ctl, vk, win)
        self.keyup(ctl, vk, win)
        if ctrl:
            self.keyup(ctl, "Control", win)
        if shift:
            self.keyup(ctl, "Shift", win)
        self._settle(win)

    def send_key(self, ctl, key, shift=False, ctrl=False, win=None):
        """One key stroke sent to the control: down, its character (if the
        key types one), up; Shift and Ctrl as key messages around it."""
        vk, ch = self._vk_char(key, shift, ctrl)
        w, p = self._w(win), self._p(ctl)
        if shift:
            self.drv("key", w, p, "sdown", VK["Shift"])
        if ctrl:
            self.drv("key", w, p, "sdown", VK["Control"])
        self.drv("key", w, p, "sdown", vk)
        if ch is not None:
            self.drv("key", w, p, "schar", ch)
        self.drv("key", w, p, "sup", vk)
        if ctrl:
            self.drv("key", w, p, "sup", VK["Control"])
        if shift:
            self.drv("key", w, p, "sup", VK["Shift"])

    def type(self, ctl, text, win=None):
        """Types text into a control, one sent key stroke per character."""
        for ch in text:
            if ch == " ":
                self.send_key(ctl, "Space", win=win)
            elif ch.isascii() and ch.isalnum():
                self.send_key(ctl, ch, shift=ch.isupper(), win=win)
            else:
                self.drv("key", self._w(win), self._p(ctl), "schar", ord(ch))

    def mouse(self, ctl, x, y, action="click", button="left", win=None):
        self.drv("mouse", self._w(win), self._p(ctl), action, button, x, y)
        self._settle(win)

    def get_sel(self, ctl, win=None):
        """(start, end) of an edit control's selection (offsets up to 65535)."""
        r = self.drv("getsel", self._w(win), self._p(ctl))
        return int(r[0]), int(r[1])

    def set_sel(self, ctl, a, b, win=None):
        self.drv("setsel", self._w(win), self._p(ctl), a, b)

    def focus(self, ctl, win=None):
        self.drv("focus", self._w(win), self._p(ctl))

    def caret(self, win=None):
        r = self.drv("caret", self._w(win))
        return int(r[0]), tuple(int(x) for x in r[1:])

    # ---- IPv4 address controls
    def ip_get(self, ctl, win=None):
        filled, blank, value = (int(x) for x in self.drv("ipget", self._w(win), self._p(ctl)))
        return None if blank else _ip_text(value)

    def ip_fields(self, ctl, win=None):
        """(number of filled fields, address value)"""
        filled, blank, value = (int(x) for x in self.drv("ipget", self._w(win), self._p(ctl)))
        return filled, value

    def ip_set(self, ctl, address, win=None):
        self.drv("ipset", self._w(win), self._p(ctl), _ip_value(address))

    def ip_clear(self, ctl, win=None):
        self.drv("ipclear", self._w(win), self._p(ctl))

    # ---- list views and tabs
    def lv_rows(self, ctl, win=None, with_selection=False):
        rows = [_record(f) for f in self.drv("lvrows", self._w(win), self._p(ctl)) if f]
        return rows if with_selection else [r[:-1] for r in rows]

    def lv_columns(self, ctl, win=None):
        records = (_record(f) for f in self.drv("lvcols", self._w(win), self._p(ctl)) if f)
        return [(r[0], int(r[1]), int(r[2])) for r in records]

    def lv_select(self, ctl, row, win=None):
        self.drv("lvselect", self._w(win), self._p(ctl), row)

    def lv_item_rect(self, ctl, row, win=None):
        return tuple(int(x) for x in self.drv("lvitemrect", self._w(win), self._p(ctl), row))

    def tabs(self, ctl, win=None):
        """(selected index, focused index, [(title, x, y, w, h), ...])"""
        r = self.drv("tabs", self._w(win), self._p(ctl))
        items = [_record(f) for f in r[2:]]
        return int(r[0]), int(r[1]), [(i[0], int(i[1]), int(i[2]), int(i[3]), int(i[4])) for i in items]

    # ---- messages, menus, window
    def post(self, msg, wparam=0, lparam=0, ctl=None, win=None):
        self.drv("post", self._w(win), self._p(ctl), msg, wparam, lparam)

    def send(self, msg, wparam=0, lparam=0, ctl=None, win=None):
        return int(self.drv("send", self._w(win), self._p(ctl), msg, wparam, lparam)[0])

    def menu(self, command, win=None):
        self.post(WM_COMMAND, command, 0, win=win)

    def syscommand(self, command, win=None):
        self.post(0x0112, command, 0, win=win)

    def resize_client(self, w, h, win=None):
        r = self.drv("resize", self._w(win), w, h)
        self.sync(win)
        return int(r[0]), int(r[1])

    def show(self, how, win=None):
        self.drv("show", self._w(win), SHOW[how])
        time.sleep(0.1)
        self.sync(win)

    def sync(self, win=None, timeout_ms=10000, allow_timeout=False):
        """Waits until the window's thread has handled what was posted (several
        sent round trips, each of which lets the thread dispatch a posted
        message); returns the first round trip in microseconds. A window
        blocked in a modal box still answers (the modal loop handles sent
        messages). A window that does not answer within timeout_ms fails the
        test (DriverError), unless allow_timeout is given: then None. A window
        that is gone (the action closed it) leaves nothing to wait for: None."""
        try:
            return int(self.drv("sync", self._w(win), timeout_ms, timeout=timeout_ms / 1000 + 5)[0])
        except DriverError as e:
            if allow_timeout or str(e).endswith(WINDOW_GONE):
                return None
            raise

    def _settle(self, win=None):
        """The waits after an action (sync_passes of them)."""
        for _ in range(self.sync_passes):
            self.sync(win)

    def windows(self):
        return [{"hwnd": int(r[0]), "cls": r[1], "text": r[2], "owner": int(r[3]), "visible": r[4] == "1"}
                for r in (_record(f) for f in self.drv("wins", self.pid) if f)]

    def sysmenu(self, win=None):
        return [(r[0], int(r[1]), r[2] == "1") for r in (_record(f) for f in self.drv("sysmenu", self._w(win)) if f)]

    def main_window(self):
        """The program's main window as the driver finds it now (0: none)."""
        return int(self.drv("main", self.pid)[0])

    # ---- resources of an executable (a Windows path)
    def res_menu(self, exe, menu_id):
        """[(depth, text, command ID), ...] of a menu resource."""
        return [(int(r[0]), r[1], int(r[2])) for r in (_record(f) for f in self.drv("resmenu", exe, menu_id) if f)]

    def res_version(self, exe):
        """(file version, {key: value} of the version strings)."""
        r = self.drv("resversion", exe)
        return r[0], dict(tuple(_record(f)) for f in r[1:] if f)

    def res_string(self, exe, string_id):
        return _dec(self.drv("resstring", exe, string_id)[0])

    def memory(self):
        ws, peak, pagefile = (int(x) for x in self.drv("memory", self.pid))
        return {"working_set": ws, "peak_working_set": peak, "pagefile": pagefile}

    def handles(self):
        """The program's open handle count, as the system counts it."""
        return int(self.drv("handles", self.pid)[0])

    # ---- boxes and dialogs
    def boxes(self):
        return [Box(self, _record(f)) for f in self.drv("boxes", self.pid, self.main) if f]

    def wait_box(self, timeout=5, caption=None, text=None):
        deadline = time.time() + timeout
        while True:
            for b in self.boxes():
                if (caption is None or b.caption == caption) and (text is None or b.text == text):
                    return b
            if time.time() > deadline:
                raise AssertionError("no message box%s within %.1f s" % (" %r" % caption if caption else "", timeout))
            time.sleep(0.03)

    def no_box(self, timeout=0.5):
        deadline = time.time() + timeout
        while time.time() <= deadline:
            b = self.boxes()
            if b:
                raise AssertionError("unexpected box %r" % b[0])
            time.sleep(0.03)

    def wait_dialog(self, caption, timeout=5):
        return self.wait_box(timeout, caption=caption).hwnd

    def file_dialog(self, path, timeout=10):
        """Fills the open or save common dialog that is showing and confirms."""
        deadline = time.time() + timeout
        while True:
            for b in self.boxes():
                if not is_file_dialog(self, b):
                    continue
                self.drv("filedlg", b.hwnd, path)
                end = time.time() + 5
                while time.time() < end and any(x.hwnd == b.hwnd for x in self.boxes()):
                    time.sleep(0.03)
                return b
            if time.time() > deadline:
                raise AssertionError("no file dialog within %.1f s" % timeout)
            time.sleep(0.05)

    # ---- waiting
    def wait_text(self, ctl, expected, timeout=5, win=None):
        deadline = time.time() + timeout
        while True:
            t = self.text(ctl, win)
            ok = expected(t) if callable(expected) else t == expected
            if ok:
                return t
            if time.time() > deadline:
                raise AssertionError("text of %s is %r, expected %r" % (ctl, t, expected))
            time.sleep(0.03)

    def wait_until(self, predicate, timeout=5, what="condition", fail=True):
        """The predicate's first true value; when the time is up, an
        AssertionError, or with fail=False the last (false) value, for a
        caller that checks it itself."""
        deadline = time.time() + timeout
        while True:
            v = predicate()
            if v:
                return v
            if time.time() > deadline:
                if not fail:
                    return v
                raise AssertionError("%s not reached within %.1f s" % (what, timeout))
            time.sleep(0.03)

    def wait_exit(self, timeout=5):
        return int(self.drv("waitexit", self.pid, int(timeout * 1000), timeout=timeout + 5)[0])

    def alive(self):
        return self.drv("alive", self.pid)[0] == "1"

    def screenshot(self, path):
        return self.s.screenshot(path)

    def close(self):
        try:
            if self.pid and self.alive():
                self.drv("kill", self.pid)
                try:
                    self.drv("waitexit", self.pid, 5000, timeout=10)
                except DriverError:
                    pass
        except (DriverError, OSError):
            pass
        self.driver.close()


def is_file_dialog(app, box):
    """Whether a box is a common file dialog (it has a file name field)."""
    for cid in FILE_NAME_FIELDS:
        try:
            app.find(cid, win=box.hwnd)
            return True
        except DriverError:
            pass
    return False


def box_icon(app, box, timeout=3.0):
    """The icon a message box shows, told by its colours on the screen: the
    warning icon is yellow, the error icon red ("warning", "error", or None
    for a box without an icon or with another one). A box that has just
    appeared may not be painted yet, so the screen is looked at again until
    one of the two colours shows or the time is up."""
    icons = [c for c in app.children(win=box.hwnd) if c["cls"].lower() == "static" and c["style"] & 0x1F == 3]
    if not icons:
        return None
    return app.wait_until(lambda: _icon_colour(app, box, icons[0]), timeout, fail=False)


def _icon_colour(app, box, icon):
    """"warning" or "error" by the colours of the icon control's pixels on
    the screen now, or None when neither colour dominates."""
    ox, oy = app.origin(win=box.hwnd)
    shot = app.screenshot(os.path.join(app.s.tmp, "box-icon.png"))
    raw = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (icon["w"], icon["h"], ox + icon["x"],
                          oy + icon["y"]), "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout
    px = [raw[k:k + 3] for k in range(0, len(raw) - 2, 3)]
    yellow = sum(1 for r, g, b in px if r > 180 and g > 150 and b < 100)
    red = sum(1 for r, g, b in px if r > 150 and g < 80 and b < 80)
    if yellow > len(px) // 10 and red < len(px) // 50:
        return "warning"
    if red > len(px) // 10 and yellow < len(px) // 50:
        return "error"
    return None


def main():
    """Runs the unittest cases of the calling file; exits non-zero on failure."""
    prog = unittest.main(exit=False, verbosity=2)
    ok = prog.result.wasSuccessful() and prog.result.testsRun > 0
    sys.exit(0 if ok else 1)
