#!/usr/bin/env python3
"""The Wine environment of the end-to-end tests and of the run command: a
display, network namespaces, a Wine prefix with its fonts and settings, and a
wineserver started inside the namespace the programs use.

    session.py setup      create the test session (removing leftovers of an earlier run)
    session.py teardown   stop exactly what setup started, by process id
    session.py run PROGRAM [--host-network]
                          start linkbench or modcfg for a person (scripts/run.sh)

The test session: a private Xvfb, two network namespaces joined by a veth
pair, one Wine prefix and one wineserver started inside the Wine namespace,
and two socat pty pairs mapped into the prefix as COM7 and COM8. Every Wine
process of a test runs inside the Wine namespace, whose only interfaces are
lo and the veth end 10.77.0.1/24 (default route to the peer, 10.77.0.2), so
nothing a test does can reach the host's network. The state (process ids,
names, paths) is kept in <build>/e2e/state.json, where <build> is $E2E_BUILD
(default: build/win of this checkout).

The run command builds the same environment with other choices: the current
display when one answers (else a private Xvfb), the machine's own serial
ports, and for modcfg the two namespaces with the module simulator answering
in the peer one, unless --host-network runs it on the host's own network.
Its state is kept in build/run/state.json.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netns  # noqa: E402
# The rig and the tests run their commands in a namespace through session.in_ns.
from netns import in_ns  # noqa: E402,F401

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ADDR = "10.77.0.1"
PEER = "10.77.0.2"
# Main window titles of the programs (in either language).
TITLES = ("串口网络调试助手", "Serial and Network Debug Assistant", "Lumeo网络配置工具", "Net Module Configure")


def build_dir():
    return os.path.abspath(os.environ.get("E2E_BUILD") or os.path.join(ROOT, "build", "win"))


def state_dir():
    return os.path.join(build_dir(), "e2e")


def state_path(directory=None):
    return os.path.join(directory or state_dir(), "state.json")


def run_dir():
    return os.path.join(ROOT, "build", "run")


def names(kind="e2e"):
    """Namespace and link names of this build's session (unique per build
    folder, so sessions of other checkouts can run beside it); kind "run"
    names those of the run command."""
    tag = netns.tag(build_dir())
    link = "v" if kind == "e2e" else "r"
    return {"ns": "%s%sw" % (kind, tag), "peer_ns": "%s%sp" % (kind, tag),
            "veth": "%s%sw" % (link, tag), "veth_peer": "%s%sp" % (link, tag)}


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


def kill_pid(pid, sig=signal.SIGTERM):
    try:
        os.kill(pid, sig)
    except (ProcessLookupError, PermissionError, TypeError):
        pass


def save(state, directory=None):
    with open(state_path(directory), "w") as f:
        json.dump(state, f, indent=1)


# ---- the parts of an environment; each records what it started in `state`
def make_network(state, n):
    """Two namespaces joined by a veth pair: ADDR in the Wine namespace, PEER
    in the peer one, each with its default route into the pair."""
    state.update(n)
    state["addr"], state["peer"] = ADDR, PEER
    netns.add(n["ns"])
    netns.add(n["peer_ns"])
    netns.join((n["ns"], n["veth"], ADDR, None), (n["peer_ns"], n["veth_peer"], PEER, None))


def start_xvfb(state, directory, size="1600x1200x24", timeout=30):
    """A private Xvfb on a display number that it chooses itself. With
    -displayfd it takes the first number on which it can open both of its
    sockets, the file in /tmp/.X11-unix and the abstract one, and writes the
    number once it accepts connections. The abstract socket is shared by every
    mount namespace of the network namespace, so a server of the same number in
    a container or a chroot, invisible in /tmp here, would make a number chosen
    by looking at the files fail. Raises RuntimeError, with what Xvfb said,
    when it does not start."""
    log_path = os.path.join(directory, "xvfb.log")
    ready_r, ready_w = os.pipe()
    try:
        with open(log_path, "wb") as log:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ready_w), "-screen", "0", size, "-nolisten", "tcp",
                                     "-noreset"], stdout=subprocess.DEVNULL, stderr=log, pass_fds=(ready_w,),
                                    start_new_session=True)
        os.close(ready_w)
        ready_w = None
        state["xvfb_pid"] = xvfb.pid
        save(state, directory)
        number = b""
        deadline = time.time() + timeout
        while not number.endswith(b"\n") and time.time() < deadline:
            readable, _, _ = select.select([ready_r], [], [], max(0.0, deadline - time.time()))
            if not readable:
                break
            chunk = os.read(ready_r, 16)
            if not chunk:
                break   # Xvfb ended without naming a display
            number += chunk
    finally:
        os.close(ready_r)
        if ready_w is not None:
            os.close(ready_w)
    if not number.strip().isdigit() or xvfb.poll() is not None:
        with open(log_path, "rb") as f:
            said = f.read().decode("utf-8", "replace")
        # The reason follows "Fatal server error:"; the lines before it are
        # warnings or the usage text.
        said = said[said.find("Fatal server error"):] if "Fatal server error" in said else said[-600:]
        lines = (line.replace("(EE)", "").strip() for line in said.splitlines())
        said = " ".join(line for line in lines if line)
        raise RuntimeError("Xvfb did not start (%s): %s (its output: %s)" % (
            "ended with %s" % xvfb.returncode if xvfb.poll() is not None else "no display within %d s" % timeout,
            said or "nothing", log_path))
    state["display"] = ":%d" % int(number)
    save(state, directory)


def current_display():
    """The display of the caller if one answers, else None."""
    disp = os.environ.get("DISPLAY")
    if not disp:
        return None
    ok = subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                        env=dict(os.environ, DISPLAY=disp)).returncode == 0
    return disp if ok else None


def make_com_ports(state, directory, ports=("COM7", "COM8")):
    """socat pty pairs: the program side is mapped as a COM port, the peer
    side is what tests read and write. Both are reached through the links
    that socat makes, which stay where they are when a pair is removed and
    made again (remove_com_port, make_com_port)."""
    state["com"] = {}
    state["com_program"] = {}
    state["com_socat"] = {}
    for port in ports:
        make_com_port(state, directory, port)


def make_com_port(state, directory, port):
    """The pty pair of one COM port, at its links (again, after
    remove_com_port: the mapped COM port then reaches the new pair)."""
    a = os.path.join(directory, port.lower() + "-program")
    b = os.path.join(directory, port.lower() + "-peer")
    for p in (a, b):
        if os.path.lexists(p):
            os.remove(p)
    # Spawned, not kept as a Popen: it outlives the process that made it.
    devnull = [(os.POSIX_SPAWN_OPEN, fd, "/dev/null", os.O_RDWR, 0) for fd in (0, 1, 2)]
    pid = os.posix_spawnp("socat", ["socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b], os.environ,
                          file_actions=devnull, setsid=True)
    state["socat_pids"].append(pid)
    state.setdefault("com_socat", {})[port] = pid
    state["com_program"][port] = a
    state["com"][port] = b
    save(state, directory)
    for _ in range(100):
        if os.path.exists(a) and os.path.exists(b):
            break
        time.sleep(0.05)
    if not (os.path.exists(a) and os.path.exists(b)):
        raise RuntimeError("socat made no pty pair for %s" % port)


def remove_com_port(state, directory, port):
    """Removes the pty pair of one COM port, as an unplugged adapter goes:
    its socat ends and its links go, so the mapped port names a path that
    is not there (and never a pty that another program gets next)."""
    pid = state["com_socat"].pop(port)
    kill_pid(pid)
    for _ in range(100):
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                break
        except ChildProcessError:
            # Not our child (made by another process of the session): it
            # has ended once /proc shows it gone or dead.
            try:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X"):
                        break
            except (OSError, IndexError):
                break
        time.sleep(0.02)
    if pid in state["socat_pids"]:
        state["socat_pids"].remove(pid)
    for p in (state["com_program"][port], state["com"][port]):
        if os.path.lexists(p):
            os.remove(p)
    save(state, directory)


def make_prefix(state, directory, ns):
    """The Wine prefix of the directory, made once and reused."""
    prefix = os.path.join(directory, "prefix")
    state["prefix"] = prefix
    save(state, directory)
    if not os.path.exists(os.path.join(prefix, ".e2e-ready")):
        shutil.rmtree(prefix, ignore_errors=True)
        run_wine(in_ns(ns, ["wineboot", "-i"]), env=wine_env(state), timeout=120)
        open(os.path.join(prefix, ".e2e-ready"), "w").close()


def settings(private_display, tests, com_ports):
    """Registry values of the prefix."""
    regs = [
        # The dialogs ask for SimSun; Wine has no such font, so it is drawn with
        # the CJK font of the machine in every locale (on Windows it exists).
        (r"HKCU\Software\Wine\Fonts\Replacements", "宋体", "REG_SZ", "WenQuanYi Micro Hei"),
        (r"HKCU\Software\Wine\Fonts\Replacements", "SimSun", "REG_SZ", "WenQuanYi Micro Hei"),
    ]
    if tests:
        # The screen's DPI of the programs: 96, also after a test that
        # measured at another one and could not set it back.
        regs.append((r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", "96"))
    if private_display:
        # Without a window manager every hide or destroy would wait 2 s.
        regs.append((r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N"))
    if tests:
        # A crash must fail its test, not open a dialog that hangs the run.
        regs.append((r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"))
    for port, dev in com_ports.items():
        regs.append((r"HKLM\Software\Wine\Ports", port, "REG_SZ", dev))
    return regs


def apply_settings(state, directory, ns, regs):
    reg_file = os.path.join(directory, "session.reg")
    with open(reg_file, "w", encoding="utf-16") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n")
        for key, name, kind, value in regs:
            full = key.replace("HKCU", "HKEY_CURRENT_USER").replace("HKLM", "HKEY_LOCAL_MACHINE")
            f.write("[%s]\r\n" % full)
            if kind == "REG_DWORD":
                f.write('"%s"=dword:%08x\r\n\r\n' % (name, int(value)))
            else:
                f.write('"%s"="%s"\r\n\r\n' % (name, value.replace("\\", "\\\\")))
    run_wine(in_ns(ns, ["wine", "regedit", "/S", reg_file]), env=wine_env(state), timeout=60)


def start_wineserver(state, ns):
    """A wineserver of the prefix inside the namespace (the port mappings are
    read when it starts), checked to be there before any traffic; a server
    left running on the prefix is stopped first. Returns its process."""
    env = wine_env(state)
    run_wine(in_ns(ns, ["wineserver", "-k"]), check=False, env=env, timeout=30)
    run_wine(in_ns(ns, ["wineserver", "-w"]), check=False, env=env, timeout=30)
    server = subprocess.Popen(in_ns(ns, ["wineserver", "-f", "-p"]), env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    time.sleep(0.3)
    # `ip netns exec` execs the server itself, so the pid is the server's.
    state["wineserver_pid"] = server.pid
    if ns and netns.pid_inode(server.pid) != netns.inode(ns):
        raise RuntimeError("the wineserver is not inside the namespace %s" % ns)
    return server


def stop(state, directory):
    """Stops what an environment started, by process id, and removes its
    namespaces and state file."""
    if "prefix" in state:
        run_wine(in_ns(state.get("ns"), ["wineserver", "-k"]), check=False, env=wine_env(state), timeout=30)
    for p in state.get("socat_pids", []) + state.get("pids", []):
        kill_pid(p)
    for key in ("wineserver_pid", "xvfb_pid"):
        if state.get(key):
            kill_pid(state[key])
    time.sleep(0.3)
    for key in ("wineserver_pid", "xvfb_pid"):
        if state.get(key):
            kill_pid(state[key], signal.SIGKILL)
    if state.get("ns"):
        netns.remove(state["ns"], state["peer_ns"])
    if os.path.exists(state_path(directory)):
        os.remove(state_path(directory))


def stop_leftovers(directory, kind):
    path = state_path(directory)
    if os.path.exists(path):
        with open(path) as f:
            stop(json.load(f), directory)
    n = names(kind)
    netns.remove(n["ns"], n["peer_ns"])


# ---- the test session
def teardown(quiet=False):
    stop_leftovers(state_dir(), "e2e")
    if not quiet:
        print("e2e session stopped")


def setup():
    """Makes the test session; a part that fails stops what the others
    started and raises RuntimeError (or the failed command's error)."""
    directory = state_dir()
    os.makedirs(directory, exist_ok=True)
    teardown(quiet=True)
    state = {"socat_pids": []}
    try:
        return make_session(state, directory)
    except BaseException:
        stop(state, directory)
        raise


def make_session(state, directory):
    n = names()
    make_network(state, n)
    start_xvfb(state, directory)
    make_com_ports(state, directory)
    make_prefix(state, directory, n["ns"])
    apply_settings(state, directory, n["ns"], settings(True, True, state["com_program"]))
    # A short drive for file dialogs with small name buffers.
    tdrive = os.path.join(directory, "tdrive")
    os.makedirs(tdrive, exist_ok=True)
    link = os.path.join(state["prefix"], "dosdevices", "t:")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(tdrive, link)
    state["tdrive"] = tdrive
    tmp = os.path.join(directory, "tmp")
    os.makedirs(tmp, exist_ok=True)
    state["tmp"] = tmp
    start_wineserver(state, n["ns"])
    # Start one Wine process so that the first test does not pay for it.
    run_wine(in_ns(n["ns"], ["wine", "cmd", "/c", "exit"]), check=False, env=wine_env(state), timeout=60)
    save(state, directory)
    print("e2e session ready: display %s, namespace %s, prefix %s" % (state["display"], n["ns"], state["prefix"]))
    return state


# ---- the run command
def window_shown(display):
    out = subprocess.run(["xwininfo", "-root", "-tree"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env=dict(os.environ, DISPLAY=display)).stdout.decode("utf-8", "replace")
    return any('"%s"' % t in out for t in TITLES)


def run_program(program, host_network=False):
    """Starts the program for a person, saves a screenshot once its window
    is up and waits until it ends (or Ctrl+C); returns its exit status."""
    directory = run_dir()
    os.makedirs(directory, exist_ok=True)
    stop_leftovers(directory, "run")
    state = {"pids": [], "socat_pids": []}
    ns = None
    try:
        if program == "modcfg" and not host_network:
            if os.geteuid() != 0:
                print("modcfg runs in a private network namespace, which needs root (or use --host-network)",
                      file=sys.stderr)
                return 1
            make_network(state, names("run"))
            ns = state["ns"]
        display = current_display()
        if display:
            state["display"] = display
        else:
            start_xvfb(state, directory, "1600x1000x24")
        save(state, directory)
        if ns:
            modsim = os.path.join(ROOT, "build", "native", "bin", "modsim")
            log = os.path.join(directory, "modsim.log")
            if os.path.exists(modsim):
                with open(log, "wb") as out:
                    sim = subprocess.Popen(in_ns(state["peer_ns"], [modsim, "--bind", PEER, "--demo"]),
                                           stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
                state["pids"].append(sim.pid)
                print("module simulator: simulated modules answer on the private network (log: %s)" % log)
        make_prefix(state, directory, ns)
        apply_settings(state, directory, ns, settings(not display, False, {}))
        start_wineserver(state, ns)
        save(state, directory)
        env = wine_env(state, locale=os.environ.get("LANG") or "zh_CN.UTF-8")
        exe = os.path.join(build_dir(), "bin", program + ".exe")
        prog = subprocess.Popen(in_ns(ns, ["wine", exe]), env=env, stdin=subprocess.DEVNULL)
        state["pids"].append(prog.pid)
        save(state, directory)
        for _ in range(200):
            if window_shown(state["display"]) or prog.poll() is not None:
                break
            time.sleep(0.1)
        time.sleep(1)
        shot = os.path.join(directory, program + ".png")
        if subprocess.run(["import", "-display", state["display"], "-window", "root", shot],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            print("screenshot: %s" % shot)
        print("%s is running on display %s; close its window or press Ctrl+C to stop." % (program, state["display"]))
        sys.stdout.flush()
        return prog.wait()
    except KeyboardInterrupt:
        return 130
    except (RuntimeError, subprocess.SubprocessError) as e:
        print("%s did not start: %s" % (program, failure_text(e)), file=sys.stderr)
        return 1
    finally:
        stop(state, directory)


def failure_text(e):
    """What a failed part of an environment says: a failed command with its
    own error output."""
    if isinstance(e, subprocess.CalledProcessError):
        err = (e.stderr or b"").decode("utf-8", "replace").strip()
        return "%s ended with %s%s" % (" ".join(map(str, e.cmd)), e.returncode, ": " + err if err else "")
    return str(e)


def main(argv):
    if len(argv) == 2 and argv[1] in ("setup", "teardown"):
        t0 = time.time()
        if argv[1] == "setup":
            try:
                setup()
            except (RuntimeError, subprocess.SubprocessError) as e:
                print("e2e session set-up failed: %s" % failure_text(e), file=sys.stderr)
                return 1
        else:
            teardown()
        print("took %.1f s" % (time.time() - t0))
        return 0
    if len(argv) >= 3 and argv[1] == "run" and argv[2] in ("linkbench", "modcfg") and \
            argv[3:] in ([], ["--host-network"]):
        return run_program(argv[2], host_network=argv[3:] == ["--host-network"])
    print(__doc__)
    return 2


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main(sys.argv))
