#!/usr/bin/env python3
"""Benchmarks of the native modcfgctl against the module simulator, in
private namespaces of their own (tests/modcfgctl/netrig.py); run by hand,
never by the tests:

    python3 bench/modcfgctl_bench.py [apply] [search] [--sample N]

apply:  `apply` of a 250-row plan (address, name and baud rate per module) to
        250 simulated modules that restart for 5 s after a SetAll, written and
        verified; beside it a loop of single `set` commands over the same
        modules, measured on a sample of N modules (default 10) and
        extrapolated to 250.
search: `search` with 1,000 simulated modules answering at once: all listed,
        and the time from the simulator's last reply to the end of the tool.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "modcfgctl"))
import netrig  # noqa: E402


def bench_apply(net, sample):
    sim = net.modsim("--count", "250", "--reboot", "5000")
    macs = ["02:5A:51:00:%02X:%02X" % (g >> 8, g & 255) for g in range(1, 251)]
    plan = os.path.join(net.tmp, "bench-plan.csv")
    with open(plan, "w") as f:
        f.write("mac,ipAddress,deviceName,port1.baudRate\n")
        for k, m in enumerate(macs):
            f.write("%s,10.2.%d.%d,Bench-%03d,%d\n" % (m, k // 200, k % 200 + 1, k, (9600, 115200)[k % 2]))
    start = time.time()
    r = net.tool("apply", plan, "--json", timeout=120)
    took = time.time() - start
    data = json.loads(r.stdout)
    verified = sum(1 for m in data["modules"] if m["verified"])
    print("apply, 250 modules: %.2f s, exit %d, %d ok, %d verified, %d failed" %
          (took, r.returncode, data["ok"], verified, data["failed"]))
    print("  = %.2f reboot locks of 5 s" % (took / 5.0))
    start = time.time()
    codes = []
    for m in macs[:sample]:
        codes.append(net.tool("set", m, "port1.baudRate=57600", timeout=60).returncode)
    loop = time.time() - start
    print("sequential set, %d modules: %.2f s (%.2f s each, exits %s); 250 modules: about %.0f s" %
          (sample, loop, loop / sample, sorted(set(codes)), loop / sample * 250))
    print("  apply is %.0f times faster" % (loop / sample * 250 / took))
    sim.stop()


def bench_search(net):
    sim = net.modsim("--count", "1000")
    start = time.time()
    r = net.tool("search", "--json", timeout=60)
    end_ms = time.time() * 1000
    took = time.time() - start
    data = json.loads(r.stdout)
    time.sleep(0.3)
    last = sim.stats().get("last_send_ms", 0)
    macs = {m["mac"] for m in data["modules"]}
    print("search, 1000 modules: %d listed (%d distinct), exit %d, %.2f s in all; "
          "last reply to the end: %.0f ms" % (data["count"], len(macs), r.returncode, took, end_ms - last))
    sim.stop()


def main():
    args = sys.argv[1:]
    sample = 10
    if "--sample" in args:
        i = args.index("--sample")
        sample = int(args[i + 1])
        del args[i:i + 2]
    which = args or ["apply", "search"]
    net = netrig.NetRig("b")
    net.start()
    try:
        if "apply" in which:
            bench_apply(net, sample)
        if "search" in which:
            bench_search(net)
    finally:
        net.stop()


if __name__ == "__main__":
    main()
