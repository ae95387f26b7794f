#!/usr/bin/env python3
"""The serial pane's reader and its lost ports, measured by hand (never by
the test command) inside the end-to-end session:

    E2E_BUILD=build/win python3 bench/serial_lines_bench.py [idle] [send] [cycles]

idle    CPU of linkbench with COM7 open and nothing arriving, as a share of
        one core, over IDLE_S seconds (default 30), beside the same with the
        port closed; and the session's wineserver over the same time.
send    the serial pane's send rate of a 2 MiB file into the pty, once with
        the peer quiet and once while the peer streams into the port at the
        pty's full speed (the display stopped, so the window shows counts
        only): a waiting read must not hold the sends.
cycles  CYCLES (default 500) losses and reconnects of COM7 with 自动重连:
        the pty pair removed and made again at the same paths. Per cycle the
        time from the removal to the lost state, from the new pair to the
        port open again, then the program's threads, handles and descriptors
        (the reader of the new opening running).

PROGRAM: the linkbench.exe to measure (default: the build's), e.g. an earlier
build's for idle and send (an earlier build has no 自动重连).
"""
import os
import select
import statistics
import sys
import termios
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import rig  # noqa: E402
import lb_ids as lb  # noqa: E402
from test_serial import linux_pid, threads  # noqa: E402

OPENED, LOST = "串口状态：串口COM7已打开", "串口状态：串口COM7已断开"
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def fds(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


class Bench:
    def __init__(self):
        self.s = rig.Session.get()
        self.exe = os.path.abspath(os.environ.get("PROGRAM") or self.s.exe("linkbench"))

    def app(self):
        return rig.App(self.s, self.exe, "zh_CN.UTF-8", "", None, "-all", None)

    def open_com7(self, app):
        _, ports = app.combo(lb.IDC_PORT_LIST)
        app.select(lb.IDC_PORT_LIST, ports.index("COM7"))
        app.click(lb.IDC_OPEN_PORT)
        app.wait_text(lb.IDC_SERIAL_STATUS, OPENED)

    def peer(self):
        fd = os.open(self.s.com["COM7"], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        termios.tcflush(fd, termios.TCIOFLUSH)
        return fd

    def empty_port(self):
        """Drops what the stream left queued in the program's side of the
        pty, so that the next user of COM7 starts from an empty port."""
        fd = os.open(self.s.com_program["COM7"], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        termios.tcflush(fd, termios.TCIOFLUSH)
        os.close(fd)

    # ---- idle ------------------------------------------------------------------
    def idle(self):
        seconds = float(os.environ.get("IDLE_S", 30))
        print("== idle CPU over %.0f s (share of one core)" % seconds)
        app = self.app()
        try:
            pid = linux_pid(self.exe)
            server = self.s.state["wineserver_pid"]
            for state in ("closed", "open"):
                if state == "open":
                    self.open_com7(app)
                time.sleep(2)
                a, w, t = cpu_seconds(pid), cpu_seconds(server), time.time()
                time.sleep(seconds)
                a, w, t = cpu_seconds(pid) - a, cpu_seconds(server) - w, time.time() - t
                print("port %-6s linkbench %.2f %%, wineserver %.2f %%" % (state, 100 * a / t, 100 * w / t))
        finally:
            app.close()

    # ---- send ------------------------------------------------------------------
    def send(self):
        print("== serial file send, 2 MiB (ceiling 512 B per 1 ms pause)")
        size = 2 * 1024 * 1024
        path = os.path.join(self.s.tdrive, "bench-lines-send.bin")
        with open(path, "wb") as f:
            f.write(bytes((i * 7 + 1) & 0xFF for i in range(size)))
        try:
            for streaming in (False, True):
                app = self.app()
                fd = self.peer()
                stop = threading.Event()
                streamed = [0]
                got = 0
                try:
                    self.open_com7(app)
                    app.click(lb.IDC_S_RX_STOP)
                    app.click(lb.IDC_S_TX_FILE)
                    app.wait_box()
                    app.file_dialog(r"T:\bench-lines-send.bin")
                    app.sync()
                    writer = None
                    if streaming:
                        def stream():
                            block = b"\x55" * 4096
                            while not stop.is_set():
                                try:
                                    streamed[0] += os.write(fd, block)
                                except BlockingIOError:
                                    select.select([], [fd], [], 0.01)
                        writer = threading.Thread(target=stream)
                        writer.start()
                        time.sleep(1)
                    t0 = time.time()
                    app.click(lb.IDC_S_SEND)
                    while got < size and time.time() - t0 < 600:
                        r, _, _ = select.select([fd], [], [], 1)
                        if r:
                            try:
                                got += len(os.read(fd, 65536))
                            except BlockingIOError:
                                pass
                    t1 = time.time()
                    stop.set()
                    if writer:
                        writer.join()
                    received = int(app.text(lb.IDC_S_RECV))
                finally:
                    stop.set()
                    os.close(fd)
                    app.close()
                    self.empty_port()
                rate = got / (t1 - t0) / 1e3
                what = "while %.1f MB stream in (%.2f MB/s)" % (streamed[0] / 1e6, received / 1e6 / (t1 - t0 + 1)) \
                    if streaming else "with the peer quiet"
                print("send %8.1f KB/s %s" % (rate, what))
        finally:
            os.unlink(path)

    # ---- cycles ------------------------------------------------------------------
    def cycles(self):
        n = int(os.environ.get("CYCLES", 500))
        print("== %d losses and reconnects of COM7" % n)
        app = self.app()
        lost, back, counts = [], [], []
        try:
            self.open_com7(app)
            app.menu(lb.IDM_SERIAL_LINES)
            dlg = app.wait_dialog("串口设置")
            app.click(lb.IDC_SL_RECONNECT, win=dlg)
            app.click(rig.BUTTONS["Cancel"], win=dlg)
            pid = linux_pid(self.exe)
            for i in range(n):
                t0 = time.time()
                self.s.remove_com_port("COM7")
                app.wait_text(lb.IDC_SERIAL_STATUS, LOST, timeout=5)
                t1 = time.time()
                self.s.make_com_port("COM7")
                t2 = time.time()
                app.wait_text(lb.IDC_SERIAL_STATUS, OPENED, timeout=5)
                t3 = time.time()
                lost.append(t1 - t0)
                back.append(t3 - t2)
                fd = self.peer()
                os.write(fd, b"x")
                app.wait_text(lb.IDC_S_RECV, str(i + 1), timeout=5)
                os.close(fd)
                time.sleep(0.1)
                counts.append((threads(pid), app.handles(), fds(pid)))
                if (i + 1) % 50 == 0:
                    print("cycle %4d: threads %d, handles %d, descriptors %d" % ((i + 1,) + counts[-1]))
                    sys.stdout.flush()
        finally:
            if "COM7" not in self.s.state.get("com_socat", {}):
                self.s.make_com_port("COM7")
            app.close()

        def ms(values):
            return "median %.0f ms, max %.0f ms" % (1000 * statistics.median(values), 1000 * max(values))
        print("loss to the lost state: %s" % ms(lost))
        print("new pair to the port open again: %s" % ms(back))
        for name, k in (("threads", 0), ("handles", 1), ("descriptors", 2)):
            values = [c[k] for c in counts]
            print("%-11s after cycle 1: %d, after cycle %d: %d, most: %d"
                  % (name, values[0], len(values), values[-1], max(values)))


def main():
    which = sys.argv[1:] or ["idle", "send", "cycles"]
    bench = Bench()
    for name in which:
        getattr(bench, name)()


if __name__ == "__main__":
    main()
