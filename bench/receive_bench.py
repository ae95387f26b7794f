#!/usr/bin/env python3
"""Receive speed of linkbench against its floor, run by hand (never by the
test command) inside the end-to-end session:

    E2E_BUILD=build/win python3 bench/receive_bench.py [tcp] [udp] [serial]

The floor is bench/receive_floor_win.cpp (built in build/win as
receive_floor.exe): a console program making the same reads as linkbench's
receive workers and writing each chunk to a file, nothing else. Both run in
the same session against the same peer, with saving on, one after the other
and several times; the figures are the medians.

tcp     a peer in the other namespace streams SIZE bytes to the network pane
        (TCP server) and to the floor; the time runs from the peer's start
        until the save file holds every byte (the same measure for both).
udp     1024-byte datagrams paced at rising rates; the highest rate at which
        the save file holds every datagram in order, for both; the floor once
        non-blocking with 1 ms sleeps (as the TCP read) and once blocking in
        its read, as linkbench's UDP endpoint does.
serial  SIZE bytes written into the peer end of the session's pty pair (COM7),
        read by the serial pane and by the floor (SERIAL_FLOOR: "serial",
        the reads of the serial reader, or "serial-polling", the reads of the
        earlier reader that polled with 1 ms sleeps).

Environment: TCP_MIB (64), SERIAL_MIB (16), UDP_MIB (8), RUNS (3); PROGRAM, the
linkbench.exe to measure (default: the build's), e.g. an earlier build's;
SERIAL_FLOOR (serial).
"""
import os
import select
import statistics
import subprocess
import sys
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import rig  # noqa: E402
import lb_ids as lb  # noqa: E402
from panes_window_bench import SENDER, pattern, udp_pattern  # noqa: E402
from peers import start_saving  # noqa: E402

N_RX_SAVE = lb.IDC_N_RX_SAVE
N_RECV = lb.IDC_N_RECV
SESSION = lb.IDC_SESSION
NET_STATUS = lb.IDC_NET_STATUS
PROTOCOL = lb.IDC_PROTOCOL
FIXED_PORT = lb.IDC_LOCAL_PORT_BOX
S_RX_SAVE = lb.IDC_S_RX_SAVE
S_RECV = lb.IDC_S_RECV
PORT_LIST = lb.IDC_PORT_LIST
BAUD_LIST = lb.IDC_BAUD
OPEN_PORT = lb.IDC_OPEN_PORT
SERIAL_STATUS = lb.IDC_SERIAL_STATUS
PORT = 8801
SETTLE_S = 0.5
UDP_RATES = [r * 1e6 for r in (2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 32, 48, 64)]


def mib(name, default):
    return int(float(os.environ.get(name, default)) * 1024 * 1024)


def wait_file(path, size, timeout, t0):
    """Seconds from t0 until path holds size bytes (None after timeout)."""
    deadline = t0 + timeout
    while time.time() < deadline:
        try:
            if os.path.getsize(path) >= size:
                return time.time() - t0
        except FileNotFoundError:
            pass
        time.sleep(0.001)
    return None


def same_file(path, data):
    with open(path, "rb") as f:
        return f.read() == data


class ReceiveBench:
    def __init__(self):
        self.s = rig.Session.get()
        self.floor_exe = self.s.exe("receive_floor")
        self.runs = int(os.environ.get("RUNS", "3"))
        self.program = os.path.abspath(os.environ.get("PROGRAM") or self.s.exe("linkbench"))

    # ---- helpers
    def tpath(self, name):
        path = os.path.join(self.s.tdrive, name)
        if os.path.exists(path):
            os.unlink(path)
        return path

    def app(self):
        return rig.App(self.s, self.program, "zh_CN.UTF-8", "", None, "-all", None)

    def sender(self, *argv):
        p = self.s.peer_popen([sys.executable, "-c", SENDER] + [str(a) for a in argv], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        assert p.stdout.readline().strip() == b"ready"
        return p

    @staticmethod
    def go(p):
        p.stdin.write(b"go\n")
        p.stdin.flush()

    def floor(self, *argv):
        p = self.s.host_popen(["wine", self.floor_exe] + [str(a) for a in argv], env=self.s.env(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = p.stdout.readline().strip()
        assert line == b"ready", "floor program: %r" % line
        # A console program started from here still has Wine starting its
        # console beside it for a moment; the stream waits until that is
        # done, as it starts into a linkbench that is up and idle.
        time.sleep(SETTLE_S)
        return p

    @staticmethod
    def floor_done(p, timeout=600):
        r, _, _ = select.select([p.stdout], [], [], timeout)
        line = p.stdout.readline().decode().split() if r else []
        p.wait(timeout=30)
        return int(line[1]) if len(line) == 3 and line[0] == "done" else None

    @staticmethod
    def report(what, mine, floor, unit="MB/s"):
        ratio = "%.0f %%" % (100.0 * mine / floor) if mine and floor else "-"
        print("%-7s linkbench %7.2f %s   floor %7.2f %s   ratio %s" % (what, mine or 0, unit, floor or 0, unit, ratio),
              flush=True)

    # ---- TCP
    def tcp_linkbench(self, size, data):
        app = self.app()
        try:
            path = start_saving(app, N_RX_SAVE, "rb-tcp.bin")
            app.click(SESSION)
            app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")
            p = self.sender("tcp", self.s.ADDR, PORT, size)
            app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
            t0 = time.time()
            self.go(p)
            secs = wait_file(path, size, 120, t0)
            app.wait_text(N_RECV, str(size), timeout=10)
            app.click(N_RX_SAVE)
            ok = same_file(path, data)
            p.kill()
            p.wait()
        finally:
            app.close()
        assert ok, "linkbench's TCP save file differs"
        return size / secs / 1e6

    def tcp_floor(self, size, data):
        path = self.tpath("rf-tcp.bin")
        f = self.floor("tcp", self.s.ADDR, PORT, size, "T:\\rf-tcp.bin")
        p = self.sender("tcp", self.s.ADDR, PORT, size)
        t0 = time.time()
        self.go(p)
        secs = wait_file(path, size, 120, t0)
        got = self.floor_done(f)
        p.kill()
        p.wait()
        assert got == size and same_file(path, data), "the floor's TCP file differs"
        return size / secs / 1e6

    def paired(self, what, mine_run, floor_run, size, data):
        """Runs both RUNS times, in alternating order so that a drift in the
        machine's load hits both alike; prints every pair, the medians and the
        median of the pairs' ratios."""
        mine, floor = [], []
        for i in range(self.runs):
            if i % 2:
                floor.append(floor_run(size, data))
                mine.append(mine_run(size, data))
            else:
                mine.append(mine_run(size, data))
                floor.append(floor_run(size, data))
        ratios = [m / f for m, f in zip(mine, floor)]
        print("%-7s runs of %d MiB (linkbench/floor MB/s): %s" % (
            what, size >> 20, "  ".join("%.1f/%.1f" % p for p in zip(mine, floor))), flush=True)
        self.report(what, statistics.median(mine), statistics.median(floor))
        print("%-7s median of the runs' ratios %.0f %%" % (what, 100 * statistics.median(ratios)), flush=True)

    def tcp(self):
        size = mib("TCP_MIB", 64)
        self.paired("TCP", self.tcp_linkbench, self.tcp_floor, size, pattern(size))

    # ---- UDP
    def udp_linkbench(self, rate, size, data):
        app = self.app()
        try:
            path = start_saving(app, N_RX_SAVE, "rb-udp.bin")
            app.select(PROTOCOL, 0)
            app.wait_until(lambda: app.enabled(FIXED_PORT), what="fixed-port box usable")
            if not app.checked(FIXED_PORT):
                app.click(FIXED_PORT)
            app.click(SESSION)
            app.wait_text(NET_STATUS, lambda t: "UDP" in t)
            p = self.sender("udp", self.s.ADDR, PORT, size, rate)
            self.go(p)
            p.stdout.readline()
            wait_file(path, size, 2, time.time())
            time.sleep(0.2)
            got = int(app.text(N_RECV))
            app.click(N_RX_SAVE)
            ok = got == size and same_file(path, data)
            p.wait()
        finally:
            app.close()
        return ok

    def udp_floor(self, rate, size, data, mode="udp"):
        path = self.tpath("rf-udp.bin")
        f = self.floor(mode, self.s.ADDR, PORT, size, "T:\\rf-udp.bin", 1000)
        p = self.sender("udp", self.s.ADDR, PORT, size, rate)
        self.go(p)
        p.stdout.readline()
        p.wait()
        got = self.floor_done(f, 30)
        return got == size and same_file(path, data)

    def highest_lossless(self, run, size, data):
        best = None
        for rate in UDP_RATES:
            # A rate counts as lossless when most of the runs lose nothing.
            wins = sum(1 for _ in range(self.runs) if run(rate, size, data))
            if wins * 2 <= self.runs:
                break
            best = rate
        return best

    def udp(self):
        size = mib("UDP_MIB", 8)
        data = udp_pattern(size)
        mine = self.highest_lossless(self.udp_linkbench, size, data)
        floor = self.highest_lossless(self.udp_floor, size, data)
        blocking = self.highest_lossless(lambda r, n, d: self.udp_floor(r, n, d, "udp-blocking"), size, data)
        top = " (the highest rate tried)" if UDP_RATES[-1] in (mine, floor, blocking) else ""
        print("UDP     highest lossless paced rate of 1024-byte datagrams, %d MiB a run%s" % (size >> 20, top))
        self.report("UDP", mine and mine / 1e6, floor and floor / 1e6)
        # linkbench's UDP endpoint blocks in its read; the floor with the same
        # blocking read:
        self.report("UDP blk", mine and mine / 1e6, blocking and blocking / 1e6)

    # ---- serial
    def serial_linkbench(self, size, data):
        app = self.app()
        try:
            path = start_saving(app, S_RX_SAVE, "rb-serial.bin")
            _, ports = app.combo(PORT_LIST)
            app.select(PORT_LIST, ports.index("COM7"))
            app.select(BAUD_LIST, 11)   # 115200; the pty does not pace by it
            app.click(OPEN_PORT)
            app.wait_text(SERIAL_STATUS, "串口状态：串口COM7已打开")
            fd = self.open_pty()
            try:
                t0 = time.time()
                self.write_pty(fd, data)
                secs = wait_file(path, size, 120, t0)
                app.wait_text(S_RECV, str(size), timeout=10)
            finally:
                os.close(fd)
            app.click(S_RX_SAVE)
            ok = same_file(path, data)
        finally:
            app.close()
        assert ok, "linkbench's serial save file differs"
        return size / secs / 1e6

    def open_pty(self):
        """The peer end of COM7, emptied. It stays open until the run's data
        has arrived: closing the last descriptor of a pty end drops what is
        still queued in it."""
        fd = os.open(self.s.com["COM7"], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        termios.tcflush(fd, termios.TCIOFLUSH)
        return fd

    @staticmethod
    def write_pty(fd, data):
        view = memoryview(data)
        while view:
            try:
                view = view[os.write(fd, view[:65536]):]
            except BlockingIOError:
                select.select([], [fd], [], 0.05)

    def serial_floor(self, size, data):
        path = self.tpath("rf-serial.bin")
        fd = self.open_pty()
        try:
            f = self.floor(os.environ.get("SERIAL_FLOOR", "serial"), "COM7", 115200, size, "T:\\rf-serial.bin")
            t0 = time.time()
            self.write_pty(fd, data)
            secs = wait_file(path, size, 120, t0)
            got = self.floor_done(f)
        finally:
            os.close(fd)
        assert got == size and same_file(path, data), "the floor's serial file differs"
        return size / secs / 1e6

    def serial(self):
        size = mib("SERIAL_MIB", 16)
        self.paired("serial", self.serial_linkbench, self.serial_floor, size, pattern(size))


def main():
    which = sys.argv[1:] or ["tcp", "udp", "serial"]
    b = ReceiveBench()
    print("== receive with saving on: %s against the floor program, same session" % b.program, flush=True)
    for w in which:
        getattr(b, w)()


if __name__ == "__main__":
    main()
