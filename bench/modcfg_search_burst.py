#!/usr/bin/env python3
"""Burst benchmark of the modcfg search (run by hand, as root; never by the
tests). modcfg runs under Wine in the rig's namespace, the module simulator
in the peer namespace answers each search with N replies sent back to back
(no pacing).

For N = 50, 250, 1000 (or the sizes given on the command line) it reports:
  listed/sent   rows in the module list over replies the simulator sent
  kernel drops  UDP receive-buffer overflows counted in modcfg's namespace
  rows/s        rows listed per second, first reply sent to last row shown
  finish        seconds from the last reply sent to "Searching Finished!"
  cpu           CPU seconds of modcfg.exe and of the wineserver during a
                search (measured in a separate search without list polling)

    python3 bench/modcfg_search_burst.py [N ...]

Needs both builds (scripts/build.sh).
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("E2E_BUILD", os.path.join(ROOT, "build", "win"))

import rig  # noqa: E402
from test_modcfg_search import FINISHED, LIST, SEARCH, STATUS, Modsim  # noqa: E402

LVM_GETITEMCOUNT = 0x1004
TICK = os.sysconf("SC_CLK_TCK")


def rcvbuf_errors(s):
    out = s.host_run(["cat", "/proc/net/snmp"]).stdout.decode().splitlines()
    udp = [line.split() for line in out if line.startswith("Udp:")]
    return int(dict(zip(udp[0][1:], udp[1][1:]))["RcvbufErrors"])


def pids_named(s, needle):
    ns = os.stat("/run/netns/%s" % s.ns).st_ino
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read()
            if needle.encode() in cmd and os.stat("/proc/%s/ns/net" % pid).st_ino == ns:
                found.append(int(pid))
        except OSError:
            pass
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])  # utime + stime
    return total / TICK


def one_burst(s, app, n):
    with Modsim(s, "--count", str(n)) as sim:
        drops0 = rcvbuf_errors(s)
        app.click(SEARCH)
        full_at = None
        count = 0
        while True:
            count = app.send(LVM_GETITEMCOUNT, 0, 0, ctl=LIST)
            if count >= n and full_at is None:
                full_at = time.time()
            if app.text(STATUS) == FINISHED:
                finished_at = time.time()
                break
            time.sleep(0.005)
        count = app.send(LVM_GETITEMCOUNT, 0, 0, ctl=LIST)
        st = sim.stats()
        drops = rcvbuf_errors(s) - drops0
    first_ms, last_ms = st["first_send_ms"] / 1000.0, st["last_send_ms"] / 1000.0
    rate = count / (full_at - first_ms) if full_at else float("nan")
    return {"n": n, "sent": st["replies"], "listed": count, "drops": drops, "rows_per_s": rate,
            "finish": finished_at - last_ms, "burst_ms": (last_ms - first_ms) * 1000}


def cpu_of_search(s, app, n):
    exe = pids_named(s, "modcfg.exe")
    server = pids_named(s, "wineserver")
    with Modsim(s, "--count", str(n)) as sim:
        c0, w0 = cpu_seconds(exe), cpu_seconds(server)
        app.click(SEARCH)
        app.wait_text(STATUS, FINISHED, timeout=30)
        c1, w1 = cpu_seconds(exe), cpu_seconds(server)
        listed = app.send(LVM_GETITEMCOUNT, 0, 0, ctl=LIST)
        sent = sim.stats()["replies"]
    return c1 - c0, w1 - w0, listed, sent


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [50, 250, 1000]
    s = rig.Session.get()
    app = s.start("modcfg", locale="en_US.UTF-8")
    try:
        print("%6s %6s %7s %6s %10s %9s %9s" % ("burst", "sent", "listed", "drops", "rows/s", "burst ms", "finish s"))
        for n in sizes:
            r = one_burst(s, app, n)
            print("%6d %6d %7d %6d %10.0f %9.1f %9.2f" % (r["n"], r["sent"], r["listed"], r["drops"], r["rows_per_s"],
                                                          r["burst_ms"], r["finish"]))
        exe_cpu, server_cpu, listed, sent = cpu_of_search(s, app, 1000)
        print("search of 1000 modules: listed %d of %d; CPU modcfg.exe %.2f s, wineserver %.2f s "
              "(includes about 2 s of waiting for time-outs)" % (listed, sent, exe_cpu, server_cpu))
    finally:
        app.close()


if __name__ == "__main__":
    main()
