#!/usr/bin/env python3
"""Benchmark of `modcfgctl provision` (the native tool) against the module
simulator bringing modules onto a production line over time, in private
namespaces of its own (tests/modcfgctl/netrig.py); run by hand, as root,
never by the tests:

    python3 bench/modcfgctl_provision_bench.py [line] [memory] [--modules N] [--arrive N:MS]

line:   100 modules arriving 10 at a time every 6 s, each restarting for 5 s
        after its write, provisioned with the defaults (a search every
        2000 ms, 8 exchanges in flight). For each module the time from its
        arrival to its "ok" line (as the benchmark reads it from the tool's
        output) against the bound of one restart plus two search intervals;
        per batch the slowest module, so a run that falls behind shows as a
        growing figure; and the searches sent against the run's length. Two
        runs: the tool started just after the simulator (each batch arrives
        just before a search) and 1.95 s after it (each batch arrives just
        after a search and waits for the next one).
memory: a 1,000-module run (25 modules every 3 s unless --arrive says
        otherwise; --modules changes the count): the tool's resident memory
        sampled every 0.5 s, reported at the start and at every tenth of the
        modules done; then the run goes on for 30 more searches, each
        answered by every module (all done, so skipped), and is stopped with
        Ctrl+C: the memory after them shows what a round costs.
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "modcfgctl"))
import netrig  # noqa: E402

FACTORY_IP = "192.168.1.254"
RESTART_MS = 5000


def template(net, mask):
    """The line's template, a simulated module's record with the pool's subnet mask."""
    golden = net.modsim("--module", "name=Golden,ip=10.78.0.250,mac=02:5A:51:EE:00:01")
    path = os.path.join(net.tmp, "bench-template.cfg")
    r = net.tool("get", "02:5A:51:EE:00:01", "-o", path)
    golden.stop()
    if r.returncode != 0:
        raise SystemExit("cannot read the template: %s" % r.stderr.decode())
    with open(path, "rb") as f:
        rec = bytearray(f.read())
    rec[40:44] = bytes(mask)
    with open(path, "wb") as f:
        f.write(rec)
    return path


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        return None
    return None


class Run:
    """One provision run: its outcome lines with the time each was read."""

    def __init__(self, net, tpl, pool, count=None, interval_ms=None, name="B-{n:04}"):
        self.log = os.path.join(net.tmp, "bench-provision.csv")
        if os.path.exists(self.log):
            os.remove(self.log)
        argv = ["provision", "--from", tpl, "--ip-pool", pool, "--name", name, "--log", self.log, "--json"]
        if count:
            argv += ["--count", str(count)]
        if interval_ms:
            argv += ["--interval-ms", str(interval_ms)]
        self.start = time.monotonic()
        self.proc = net.tool_popen(*argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.outcomes = []  # (time read, object)
        self.summary = None
        self.samples = []  # (time, outcomes so far, RSS KiB)
        self.reader = threading.Thread(target=self._read)
        self.reader.start()
        self.sampler = threading.Thread(target=self._sample)
        self.sampler.start()

    def _read(self):
        for line in self.proc.stdout:
            o = json.loads(line)
            if o["kind"] == "outcome":
                self.outcomes.append((time.monotonic(), o))
            else:
                self.summary = o

    def _sample(self):
        while self.proc.poll() is None:
            kib = rss_kib(self.proc.pid)
            if kib is not None:
                self.samples.append((time.monotonic(), len(self.outcomes), kib))
            time.sleep(0.5)

    def wait(self, timeout):
        self.proc.wait(timeout=timeout)
        self.reader.join()
        self.sampler.join()
        self.err = self.proc.stderr.read().decode()
        self.end = time.monotonic()
        return self.proc.returncode


def arrivals(sim_ready, count, batch, every_ms):
    """Arrival time of generated module g (1-based) as the simulator brings it in."""
    return {"02:5A:51:00:%02X:%02X" % (g >> 8, g & 255): sim_ready + ((g - 1) // batch) * every_ms / 1000.0
            for g in range(1, count + 1)}


def bench_line(net, phase, count=100, batch=10, every_ms=6000, interval_ms=2000):
    tpl = template(net, [255, 255, 255, 0])
    sim = net.modsim("--count", "%d,ip=%s" % (count, FACTORY_IP), "--arrive", "%d:%d" % (batch, every_ms),
                     "--reboot", str(RESTART_MS))
    ready = time.monotonic()
    time.sleep(max(0.0, ready + phase - time.monotonic()))
    run = Run(net, tpl, "10.78.0.100-10.78.0.250", count)
    code = run.wait(timeout=count // batch * every_ms / 1000 + 120)
    sim.stop()
    arrived = arrivals(ready, count, batch, every_ms)
    latency = {o["mac"]: t - arrived[o["mac"]] for t, o in run.outcomes if o["result"] == "ok"}
    bound = (RESTART_MS + 2 * interval_ms) / 1000.0
    values = sorted(latency.values())
    print("line: %d modules, %d at a time every %.0f s, %.0f s restart, a search every %d ms, "
          "the tool started %.2f s after the simulator (exit %d)" %
          (count, batch, every_ms / 1000, RESTART_MS / 1000, interval_ms, phase, code))
    print("  ok %d of %d; arrival to ok: min %.2f s, median %.2f s, 95%% %.2f s, max %.2f s (bound %.1f s)" %
          (len(values), count, values[0], statistics.median(values), values[int(len(values) * 0.95) - 1],
           values[-1], bound))
    print("  within the bound: %d of %d" % (sum(1 for v in values if v <= bound), len(values)))
    per_batch = []
    for b in range(count // batch):
        macs = ["02:5A:51:00:%02X:%02X" % (g >> 8, g & 255) for g in range(b * batch + 1, (b + 1) * batch + 1)]
        per_batch.append(max(latency.get(m, float("inf")) for m in macs))
    print("  slowest of each batch: " + " ".join("%.2f" % v for v in per_batch))
    length = run.end - run.start
    rounds = run.summary["rounds"] if run.summary else 0
    print("  run %.1f s (last arrival to the last ok %.2f s); %d searches, %.2f s apart on average (%.1f s set)" %
          (length, max(t for t, _ in run.outcomes) - max(arrived.values()), rounds,
           length / max(rounds, 1), interval_ms / 1000.0))
    return values[-1] <= bound


def bench_memory(net, count=1000, batch=25, every_ms=3000):
    # 1,000 addresses: 10.78.4.1 to 10.78.7.232 of 10.78.4.0/22.
    tpl = template(net, [255, 255, 252, 0])
    sim = net.modsim("--count", "%d,ip=%s" % (count, FACTORY_IP), "--arrive", "%d:%d" % (batch, every_ms),
                     "--reboot", str(RESTART_MS))
    last = 0x0A4E0401 + count - 1
    pool = "10.78.4.1-%d.%d.%d.%d" % (last >> 24, (last >> 16) & 255, (last >> 8) & 255, last & 255)
    run = Run(net, tpl, pool)
    deadline = time.monotonic() + (count + batch - 1) // batch * every_ms / 1000 + 300
    while len(run.outcomes) < count and time.monotonic() < deadline and run.proc.poll() is None:
        time.sleep(0.5)
    all_done = time.monotonic()
    time.sleep(30 * 2.0)  # 30 more searches, every module answering
    run.proc.send_signal(signal.SIGINT)
    code = run.wait(timeout=60)
    sim.stop()
    ok = sum(1 for _, o in run.outcomes if o["result"] == "ok")
    print("memory: %d modules, %d every %.0f s (exit %d, %d ok, all done after %.0f s)" %
          (count, batch, every_ms / 1000, code, ok, all_done - run.start))
    # The last sample before the first module is done: the tool running, its socket open.
    before = [s[2] for s in run.samples if s[1] == 0]
    marks = [(0, before[-1])] if before else []
    for tenth in range(1, 11):
        want = count * tenth // 10
        kib = [s[2] for s in run.samples if s[1] >= want]
        if kib:
            marks.append((want, kib[0]))
    print("  resident memory at N modules done: " + ", ".join("%d: %d KiB" % m for m in marks))
    after = [s[2] for s in run.samples if s[0] >= all_done]
    if after:
        print("  after 30 more searches answered by all %d modules: %d KiB (%+d KiB); peak %d KiB" %
              (count, after[-1], after[-1] - after[0], max(s[2] for s in run.samples)))
    if len(marks) > 2:
        growth = (marks[-1][1] - marks[1][1]) * 100.0 / (marks[-1][0] - marks[1][0])
        print("  per 100 modules done: %+.1f KiB" % growth)


def main(argv):
    wanted = [a for a in argv if a in ("line", "memory")] or ["line", "memory"]
    count = None
    arrive = None
    for k, a in enumerate(argv):
        if a == "--modules":
            count = int(argv[k + 1])
        if a == "--arrive":
            arrive = tuple(int(x) for x in argv[k + 1].split(":"))
    net = netrig.NetRig("b")
    net.start()
    try:
        if "line" in wanted:
            for phase in (0.0, 1.95):
                bench_line(net, phase)
        if "memory" in wanted:
            kw = {}
            if count:
                kw["count"] = count
            if arrive:
                kw["batch"], kw["every_ms"] = arrive
            bench_memory(net, **kw)
    finally:
        net.stop()


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("the benchmark creates network namespaces and needs root")
        sys.exit(1)
    main(sys.argv[1:])
