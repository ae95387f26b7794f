#!/usr/bin/env python3
"""The end-to-end session: one private Xvfb, two network namespaces joined by
a veth pair, one Wine prefix and one wineserver started inside the Wine
namespace, and two socat pty pairs mapped into the prefix as COM7 and COM8.

    session.py setup      create it (removing leftovers of an earlier run)
    session.py teardown   stop exactly what setup started, by process id

Every Wine process of a test runs inside the Wine namespace, whose only
interfaces are lo and the veth end 10.77.0.1/24 (default route to the peer,
10.77.0.2), so nothing a test does can reach the host's network. The state
(process ids, names, paths) is kept in <build>/e2e/state.json, where <build>
is $E2E_BUILD (default: build/win of this checkout).
"""
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ADDR = "10.77.0.1"
PEER = "10.77.0.2"


def build_dir():
    return os.path.abspath(os.environ.get("E2E_BUILD") or os.path.join(ROOT, "build", "win"))


def state_dir():
    return os.path.join(build_dir(), "e2e")


def state_path():
    return os.path.join(state_dir(), "state.json")


def names():
    """Namespace and link names of this build's session (unique per build
    folder, so sessions of other checkouts can run beside it)."""
    tag = hashlib.sha1(build_dir().encode()).hexdigest()[:5]
    return {"ns": "e2e%sw" % tag, "peer_ns": "e2e%sp" % tag,
            "veth": "v%sw" % tag, "veth_peer": "v%sp" % tag}


def run(argv, check=True, **kw):
    return subprocess.run(argv, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def run_wine(argv, check=True, **kw):
    # Wine leaves services running that inherit the output handles, so Wine
    # commands never write into pipes that we wait on.
    return subprocess.run(argv, check=check, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, **kw)


def wine_env(state, locale="zh_CN.UTF-8", debug="-all"):
    env = dict(os.environ)
    env.update({
        "DISPLAY": state["display"],
        "WINEPREFIX": state["prefix"],
        "WINEDEBUG": debug,
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LANG": locale,
        "LC_ALL": locale,
    })
    return env


def in_ns(ns, argv):
    return ["ip", "netns", "exec", ns] + list(argv)


def kill_pid(pid, sig=signal.SIGTERM):
    try:
        os.kill(pid, sig)
    except (ProcessLookupError, PermissionError, TypeError):
        pass


def netns_inode(ns):
    try:
        return os.stat("/run/netns/%s" % ns).st_ino
    except FileNotFoundError:
        return None


def pid_netns_inode(pid):
    try:
        return os.stat("/proc/%d/ns/net" % pid).st_ino
    except FileNotFoundError:
        return None


def remove_namespaces(n):
    existing = run(["ip", "netns", "list"], check=False).stdout.decode()
    for ns in (n["ns"], n["peer_ns"]):
        if any(line.split()[0] == ns for line in existing.splitlines() if line.strip()):
            # Processes left inside a namespace from a crashed run go first.
            pids = run(["ip", "netns", "pids", ns], check=False).stdout.decode().split()
            for p in pids:
                kill_pid(int(p), signal.SIGKILL)
            run(["ip", "netns", "del", ns], check=False)


def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    raise RuntimeError("no free X display")


def save(state):
    with open(state_path(), "w") as f:
        json.dump(state, f, indent=1)


def teardown(quiet=False):
    path = state_path()
    if not os.path.exists(path):
        remove_namespaces(names())
        return
    with open(path) as f:
        state = json.load(f)
    if "prefix" in state:
        env = wine_env(state)
        run_wine(in_ns(state["ns"], ["wineserver", "-k"]), check=False, env=env, timeout=30)
    for key in ("socat_pids", ):
        for p in state.get(key, []):
            kill_pid(p)
    for key in ("wineserver_pid", "xvfb_pid"):
        if state.get(key):
            kill_pid(state[key])
    time.sleep(0.3)
    for key in ("wineserver_pid", "xvfb_pid"):
        if state.get(key):
            kill_pid(state[key], signal.SIGKILL)
    remove_namespaces(state)
    os.remove(path)
    if not quiet:
        print("e2e session stopped")


def setup():
    os.makedirs(state_dir(), exist_ok=True)
    teardown(quiet=True)
    n = names()
    state = dict(n)
    state["addr"], state["peer"] = ADDR, PEER
    state["socat_pids"] = []

    # Namespaces and the link between them.
    run(["ip", "netns", "add", n["ns"]])
    run(["ip", "netns", "add", n["peer_ns"]])
    run(["ip", "link", "add", n["veth"], "type", "veth", "peer", "name", n["veth_peer"]])
    run(["ip", "link", "set", n["veth"], "netns", n["ns"]])
    run(["ip", "link", "set", n["veth_peer"], "netns", n["peer_ns"]])
    for ns, dev, addr, gw in ((n["ns"], n["veth"], ADDR, PEER), (n["peer_ns"], n["veth_peer"], PEER, ADDR)):
        run(in_ns(ns, ["ip", "link", "set", "lo", "up"]))
        run(in_ns(ns, ["ip", "addr", "add", addr + "/24", "dev", dev]))
        run(in_ns(ns, ["ip", "link", "set", dev, "up"]))
        run(in_ns(ns, ["ip", "route", "add", "default", "via", gw]))

    # A private X server.
    disp = free_display()
    xvfb = subprocess.Popen(["Xvfb", ":%d" % disp, "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    state["xvfb_pid"] = xvfb.pid
    state["display"] = ":%d" % disp
    save(state)
    for _ in range(100):
        if os.path.exists("/tmp/.X11-unix/X%d" % disp):
            break
        time.sleep(0.05)

    # Serial port pairs: the program side is mapped as a COM port, the peer
    # side is what tests read and write.
    state["com"] = {}
    state["com_program"] = {}
    for port in ("COM7", "COM8"):
        a = os.path.join(state_dir(), port.lower() + "-program")
        b = os.path.join(state_dir(), port.lower() + "-peer")
        for p in (a, b):
            if os.path.lexists(p):
                os.remove(p)
        proc = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        state["socat_pids"].append(proc.pid)
        save(state)
        for _ in range(100):
            if os.path.exists(a) and os.path.exists(b):
                break
            time.sleep(0.05)
        state["com_program"][port] = os.path.realpath(a)
        state["com"][port] = os.path.realpath(b)

    # The Wine prefix, made once per build folder and reused.
    prefix = os.path.join(state_dir(), "prefix")
    state["prefix"] = prefix
    save(state)
    env = wine_env(state)
    if not os.path.exists(os.path.join(prefix, ".e2e-ready")):
        shutil.rmtree(prefix, ignore_errors=True)
        run_wine(in_ns(n["ns"], ["wineboot", "-i"]), env=env, timeout=120)
        open(os.path.join(prefix, ".e2e-ready"), "w").close()
    regs = [
        # Without a window manager every hide or destroy would wait 2 s.
        (r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N"),
        # A crash must fail its test, not open a dialog that hangs the run.
        (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
        # The dialogs ask for SimSun; Wine has no such font, so it is drawn with
        # the CJK font of the machine in every locale (on Windows it exists).
        (r"HKCU\Software\Wine\Fonts\Replacements", "宋体", "REG_SZ", "WenQuanYi Micro Hei"),
        (r"HKCU\Software\Wine\Fonts\Replacements", "SimSun", "REG_SZ", "WenQuanYi Micro Hei"),
    ]
    for port, dev in state["com_program"].items():
        regs.append((r"HKLM\Software\Wine\Ports", port, "REG_SZ", dev))
    reg_file = os.path.join(state_dir(), "session.reg")
    with open(reg_file, "w", encoding="utf-16") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n")
        for key, name, kind, value in regs:
            full = key.replace("HKCU", "HKEY_CURRENT_USER").replace("HKLM", "HKEY_LOCAL_MACHINE")
            f.write("[%s]\r\n" % full)
            if kind == "REG_DWORD":
                f.write('"%s"=dword:%08x\r\n\r\n' % (name, int(value)))
            else:
                f.write('"%s"="%s"\r\n\r\n' % (name, value.replace("\\", "\\\\")))
    run_wine(in_ns(n["ns"], ["wine", "regedit", "/S", reg_file]), env=env, timeout=60)
    # A short drive for file dialogs with small name buffers.
    tdrive = os.path.join(state_dir(), "tdrive")
    os.makedirs(tdrive, exist_ok=True)
    link = os.path.join(prefix, "dosdevices", "t:")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(tdrive, link)
    state["tdrive"] = tdrive
    tmp = os.path.join(state_dir(), "tmp")
    os.makedirs(tmp, exist_ok=True)
    state["tmp"] = tmp

    # The wineserver of the session, inside the Wine namespace. The port
    # mappings are read when it starts.
    run_wine(in_ns(n["ns"], ["wineserver", "-k"]), check=False, env=env, timeout=30)
    run_wine(in_ns(n["ns"], ["wineserver", "-w"]), check=False, env=env, timeout=30)
    server = subprocess.Popen(in_ns(n["ns"], ["wineserver", "-f", "-p"]), env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    time.sleep(0.3)
    # `ip netns exec` execs the server itself, so the pid is the server's.
    state["wineserver_pid"] = server.pid
    if pid_netns_inode(server.pid) != netns_inode(n["ns"]):
        raise RuntimeError("the wineserver is not inside the test namespace")
    # Start one Wine process so that the first test does not pay for it.
    run_wine(in_ns(n["ns"], ["wine", "cmd", "/c", "exit"]), check=False, env=env, timeout=60)
    with open(state_path(), "w") as f:
        json.dump(state, f, indent=1)
    print("e2e session ready: display %s, namespace %s, prefix %s" % (state["display"], n["ns"], prefix))
    return state


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in ("setup", "teardown"):
        print(__doc__)
        sys.exit(2)
    t0 = time.time()
    if sys.argv[1] == "setup":
        setup()
    else:
        teardown()
    print("took %.1f s" % (time.time() - t0))
