#!/usr/bin/env python3
"""Window-level benchmarks of linkbench's panes, run by hand (never by the
test command) inside the end-to-end session:

    E2E_BUILD=build/win python3 bench/panes_window_bench.py [display] [convert] [receive] [transmit] [memory]

display   the display's speed: a TCP peer streams DISPLAY_KIB (768) KiB of text
          into the network pane's display (time until the counter shows it
          all, the display then checked), ROUNDS (3) times, each beside the
          edit control alone taking the same text in pieces of 4096 (the
          floor); before them the floor for every piece size of PIECES
          (256 to 262144) and with the control hidden. PROGRAM: the
          linkbench.exe to measure (default: the build's)
convert   converting a full receive display to hex and back at 128 KiB,
          512 KiB and 1 MiB, beside the time the same edit control takes for
          the same text on its own (bench/panes_editctl_win.cpp, built here)
receive   the rate a peer streams into the network pane (TCP, UDP) and the
          serial pane (pty) with saving on, the file checked byte for byte,
          the window's round trip sampled during the stream; socat writing
          a file from the same stream as the ceiling
transmit  bytes per second of one large send and of a file send on each pane,
          beside the ceiling the chunk sizes and 1 ms pauses allow
memory    the working set after streaming 100 MB into a pane, saving on and off
          (PROGRAM as for display)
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
import rig  # noqa: E402
import lb_ids as lb  # noqa: E402
from peers import start_saving  # noqa: E402

N_RX = lb.IDC_N_RX_AREA
N_RX_HEX = lb.IDC_N_RX_HEX
N_RX_SAVE = lb.IDC_N_RX_SAVE
N_RECV = lb.IDC_N_RECV
SESSION = lb.IDC_SESSION
NET_STATUS = lb.IDC_NET_STATUS
S_RX, S_RX_SAVE, S_RECV = lb.IDC_S_RX_AREA, lb.IDC_S_RX_SAVE, lb.IDC_S_RECV

# Peers that take what a transmit sends and print the seconds from the first
# byte to the last (the size is filled in with %).
TCP_TAKER = ("import socket,sys,time\ns=socket.create_connection((sys.argv[1],8801))\n"
             "print('ready',flush=True)\nn=0;t=None\nwhile n<%d:\n d=s.recv(65536)\n"
             " if not d: break\n if t is None: t=time.time()\n n+=len(d)\n"
             "print('%%.3f'%%(time.time()-t),flush=True)\n")
UDP_TAKER = ("import socket,sys,time\ns=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
             "s.setsockopt(socket.SOL_SOCKET,socket.SO_RCVBUF,8<<20)\n"
             "s.bind((sys.argv[1],47100))\nprint('ready',flush=True)\nn=0;t=None\n"
             "s.settimeout(20)\nwhile n<%d:\n d=s.recv(65536)\n if t is None: t=time.time()\n"
             " n+=len(d)\nprint('%%.3f'%%(time.time()-t),flush=True)\n")
SENDER = r'''
import socket, sys, time
mode, host, port, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rate = float(sys.argv[5]) if len(sys.argv) > 5 else 0
block = bytes((i * 131 + 7) & 0xFF for i in range(65536))
if mode == "text":
    block = bytes(0x21 + (i * 7) % 90 for i in range(65536))
if mode in ("tcp", "text"):
    s = socket.create_connection((host, port), timeout=30)
    print("ready", flush=True); sys.stdin.readline()
    t0 = time.time(); left = size
    while left > 0:
        n = min(left, len(block)); s.sendall(block[:n]); left -= n
    print("sent %.3f" % (time.time() - t0), flush=True)
    sys.stdin.readline()
else:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    print("ready", flush=True); sys.stdin.readline()
    dgram = 1024; t0 = time.time(); sent = 0; i = 0
    while sent < size:
        n = min(dgram, size - sent)
        off = (i * dgram) % 65536
        s.sendto((block * 2)[off:off + n], (host, port)); sent += n; i += 1
        if rate:
            ahead = sent / rate - (time.time() - t0)
            if ahead > 0: time.sleep(ahead)
    print("sent %.3f" % (time.time() - t0), flush=True)
'''


def pattern(size, kind="tcp"):
    if kind == "text":
        block = bytes(0x21 + (i * 7) % 90 for i in range(65536))
    else:
        block = bytes((i * 131 + 7) & 0xFF for i in range(65536))
    out = bytearray()
    while len(out) < size:
        out += block[:min(65536, size - len(out))]
    return bytes(out)


def udp_pattern(size):
    block = bytes((i * 131 + 7) & 0xFF for i in range(65536)) * 2
    out = bytearray()
    i = 0
    while len(out) < size:
        n = min(1024, size - len(out))
        off = (i * 1024) % 65536
        out += block[off:off + n]
        i += 1
    return bytes(out)


class Bench:
    def __init__(self):
        self.s = rig.Session.get()
        self.helper = os.path.join(self.s.tmp, "panes_editctl.exe")
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-O2", "-municode", "-static", "-o", self.helper,
                        os.path.join(ROOT, "bench", "panes_editctl_win.cpp"), "-luser32", "-lgdi32"], check=True)

    def control_alone(self, mode, size, piece=4096):
        r = self.s.wine_run(self.helper, [mode, str(size), str(piece)], timeout=3600)
        ms, length, working_set = r.stdout.decode().split()
        return int(ms) / 1000.0, int(length), int(working_set)

    def app(self):
        return self.s.start("linkbench", locale="zh_CN.UTF-8")

    def program(self):
        """linkbench as PROGRAM names it (an earlier build), else the build's."""
        exe = os.path.abspath(os.environ.get("PROGRAM") or self.s.exe("linkbench"))
        return rig.App(self.s, exe, "zh_CN.UTF-8", "", None, "-all", None)

    def sender(self, *argv):
        p = self.s.peer_popen([sys.executable, "-c", SENDER] + [str(a) for a in argv], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        assert p.stdout.readline().strip() == b"ready"
        return p

    def serve(self, app):
        app.click(SESSION)
        app.wait_text(NET_STATUS, "网络状态：TCP服务器监听中...")

    def wait_count(self, app, ctl, size, timeout, samples=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rt = app.sync(timeout_ms=30000, allow_timeout=True)
            if samples is not None and rt is not None:
                samples.append(rt / 1000.0)
            if int(app.text(ctl)) >= size:
                return time.time()
            time.sleep(0.05)
        raise AssertionError("counter %s stopped at %s of %d" % (ctl, app.text(ctl), size))

    @staticmethod
    def wait_idle(app):
        """Waits until the window answers again (a window busy for more than
        a few seconds counts as hung and refuses messages meanwhile)."""
        while app.sync(timeout_ms=60000, allow_timeout=True) is None:
            time.sleep(0.05)

    # ---- display -------------------------------------------------------------
    def display(self):
        size = int(os.environ.get("DISPLAY_KIB", "768")) * 1024
        rounds = int(os.environ.get("ROUNDS", "3"))
        pieces = [int(x) for x in os.environ.get("PIECES", "256,512,1024,2048,4096,8192,16384,65536,262144").split(",")]
        print("== %d KiB of text into the display (MB/s)" % (size // 1024), flush=True)
        floor = {}
        for piece in pieces:
            floor[piece] = size / self.control_alone("text", size, piece)[0] / 1e6
            print("control alone, pieces of %6d: %.3f" % (piece, floor[piece]), flush=True)
        print("control alone, hidden, pieces of 4096: %.3f" % (size / self.control_alone("text-hidden", size)[0] / 1e6),
              flush=True)
        mine, alone = [], []
        for _ in range(rounds):
            mine.append(self.display_run(size))
            alone.append(size / self.control_alone("text", size, 4096)[0] / 1e6)
            print("linkbench %.3f, control alone at 4096 %.3f, ratio %.0f %%" % (
                mine[-1], alone[-1], 100 * mine[-1] / alone[-1]), flush=True)
        m, f = statistics.median(mine), statistics.median(alone)
        print("display: linkbench %.3f MB/s, floor (4096) %.3f MB/s, ratio %.0f %% (median of the rounds' ratios "
              "%.0f %%)" % (m, f, 100 * m / f, 100 * statistics.median(a / b for a, b in zip(mine, alone))),
              flush=True)

    def display_run(self, size):
        """MB/s from the peer's start until the counter shows every byte."""
        app = self.program()
        try:
            self.serve(app)
            p = self.sender("text", self.s.ADDR, 8801, size)
            app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
            t0 = time.time()
            p.stdin.write(b"go\n")
            p.stdin.flush()
            t1 = self.wait_count(app, N_RECV, size, 900)
            assert app.text(N_RX) == pattern(size, "text").decode("ascii"), "the display lost data"
            p.kill()
            p.wait()
        finally:
            app.close()
        return size / (t1 - t0) / 1e6

    # ---- convert -------------------------------------------------------------
    def convert(self):
        print("== converting a full receive display (network pane), seconds")
        print("%8s %12s %12s %14s %14s %14s %14s" % ("size", "to hex", "to text", "ctl hex shown",
                                                     "ctl hex hidden", "ctl text shown", "ctl text hidden"))
        sizes = [int(x) * 1024 for x in os.environ.get("CONVERT_KIB", "128,512,1024").split(",")]
        for size in sizes:
            app = self.app()
            try:
                self.serve(app)
                p = self.sender("text", self.s.ADDR, 8801, size)
                app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
                p.stdin.write(b"go\n")
                p.stdin.flush()
                self.wait_count(app, N_RECV, size, 600)
                t0 = time.time()
                app.click(N_RX_HEX)
                self.wait_idle(app)
                to_hex = time.time() - t0
                assert len(app.text(N_RX)) == 3 * size
                t0 = time.time()
                app.click(N_RX_HEX)
                self.wait_idle(app)
                to_text = time.time() - t0
                assert app.text(N_RX) == pattern(size, "text").decode("ascii")
                p.kill()
            finally:
                app.close()
            hex_shown = self.control_alone("hex", size)[0]
            hex_hidden = self.control_alone("hex-hidden", size)[0]
            text_shown = self.control_alone("text", size)[0]
            text_hidden = self.control_alone("text-hidden", size)[0]
            print("%7dK %12.2f %12.2f %14.2f %14.2f %14.2f %14.2f" % (size // 1024, to_hex, to_text, hex_shown,
                                                                      hex_hidden, text_shown, text_hidden))
        size = 128 * 1024
        print("control alone, hex of 128 KiB: pieces of 4096 %.2f s, of 1024 %.2f s, redraw suspended %.2f s, "
              "hidden %.2f s" % (self.control_alone("hex", size)[0], self.control_alone("hex", size, 1024)[0],
                                 self.control_alone("hex-redraw", size)[0], self.control_alone("hex-hidden", size)[0]))
        print("control alone, hex of 32 KiB in one call %.2f s (pieces %.2f s)" % (
            self.control_alone("hex-one", 32768)[0], self.control_alone("hex", 32768)[0]))

    # ---- receive ---------------------------------------------------------------
    def receive(self):
        print("== receive with saving on")
        size = 64 * 1024 * 1024
        # TCP into the network pane.
        app = self.app()
        try:
            path = start_saving(app, N_RX_SAVE, "bench-tcp.bin")
            self.serve(app)
            p = self.sender("tcp", self.s.ADDR, 8801, size)
            app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
            samples = []
            t0 = time.time()
            p.stdin.write(b"go\n")
            p.stdin.flush()
            t1 = self.wait_count(app, N_RECV, size, 600, samples)
            app.click(N_RX_SAVE)
            with open(path, "rb") as f:
                same = f.read() == pattern(size)
            p.kill()
        finally:
            app.close()
        print("TCP    linkbench %6.1f MB/s, file identical: %s, window round trip median %.1f ms, max %.1f ms" % (
            size / (t1 - t0) / 1e6, same, statistics.median(samples), max(samples)))
        ceiling = self.socat_tcp(size)
        print("TCP    socat to a file %6.1f MB/s" % (size / ceiling / 1e6))
        # UDP: the highest paced rate without loss.
        best = None
        for rate in (1e6, 2e6, 4e6, 8e6, 16e6, 32e6):
            ok, rt = self.udp_run(rate, 8 * 1024 * 1024)
            print("UDP    paced %5.1f MB/s: %s (window round trip median %.1f ms)"
                  % (rate / 1e6, "no loss" if ok else "loss", rt))
            if not ok:
                break
            best = rate
        print("UDP    linkbench highest lossless paced rate: %s MB/s" % (best / 1e6 if best else "< 1"))
        for rate in (8e6, 32e6, 128e6):
            lossless = self.socat_udp(rate, 8 * 1024 * 1024)
            print("UDP    socat to a file at %5.1f MB/s: %s" % (rate / 1e6, "no loss" if lossless else "loss"))
        # Serial through the pty.
        self.serial_receive(4 * 1024 * 1024)

    def socat_tcp(self, size):
        out = os.path.join(self.s.tmp, "socat-tcp.bin")
        sc = self.s.host_popen(["socat", "-u", "TCP-LISTEN:9901,bind=%s,reuseaddr" % self.s.ADDR,
                                "OPEN:%s,creat,trunc" % out])
        time.sleep(0.3)
        p = self.sender("tcp", self.s.ADDR, 9901, size)
        t0 = time.time()
        p.stdin.write(b"go\n")
        p.stdin.flush()
        p.stdout.readline()
        p.stdin.write(b"end\n")
        p.stdin.flush()
        p.wait()
        sc.wait()
        return time.time() - t0

    def udp_run(self, rate, size):
        app = self.app()
        try:
            path = start_saving(app, N_RX_SAVE, "bench-udp.bin")
            app.select(lb.IDC_PROTOCOL, 0)
            app.wait_until(lambda: app.enabled(lb.IDC_LOCAL_PORT_BOX), what="fixed-port box usable")
            if not app.checked(lb.IDC_LOCAL_PORT_BOX):
                app.click(lb.IDC_LOCAL_PORT_BOX)
            app.click(SESSION)
            app.wait_text(NET_STATUS, lambda t: "UDP" in t)
            p = self.sender("udp", self.s.ADDR, 8801, size, rate)
            samples = []
            p.stdin.write(b"go\n")
            p.stdin.flush()
            p.stdout.readline()
            end = time.time() + 3
            while time.time() < end and int(app.text(N_RECV)) < size:
                rt = app.sync()
                if rt:
                    samples.append(rt / 1000.0)
                time.sleep(0.05)
            got = int(app.text(N_RECV))
            app.click(N_RX_SAVE)
            with open(path, "rb") as f:
                same = f.read() == udp_pattern(size)
            return got == size and same, statistics.median(samples) if samples else 0.0
        finally:
            app.close()

    def socat_udp(self, rate, size):
        out = os.path.join(self.s.tmp, "socat-udp.bin")
        sc = self.s.host_popen(["socat", "-u", "UDP-RECV:9902,bind=%s" % self.s.ADDR, "OPEN:%s,creat,trunc" % out])
        time.sleep(0.3)
        p = self.sender("udp", self.s.ADDR, 9902, size, rate)
        p.stdin.write(b"go\n")
        p.stdin.flush()
        p.stdout.readline()
        time.sleep(1)
        sc.kill()
        sc.wait()
        return os.path.getsize(out) == size

    def serial_receive(self, size):
        s = self.s
        data = pattern(size)
        app = self.app()
        try:
            path = start_saving(app, S_RX_SAVE, "bench-serial.bin")
            _, ports = app.combo(lb.IDC_PORT_LIST)
            app.select(lb.IDC_PORT_LIST, ports.index("COM7"))
            app.select(lb.IDC_BAUD, 11)   # 115200: the pty does not pace by it
            app.click(lb.IDC_OPEN_PORT)
            app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口COM7已打开")
            fd = os.open(s.com["COM7"], os.O_RDWR | os.O_NOCTTY)
            termios.tcflush(fd, termios.TCIOFLUSH)
            samples = []
            t0 = time.time()
            view = memoryview(data)
            os.set_blocking(fd, False)
            last = time.time()
            while view:
                try:
                    view = view[os.write(fd, view[:65536]):]
                except BlockingIOError:
                    select.select([], [fd], [], 0.05)
                if time.time() - last > 0.2:
                    rt = app.sync()
                    if rt:
                        samples.append(rt / 1000.0)
                    last = time.time()
            t1 = self.wait_count(app, S_RECV, size, 600, samples)
            app.click(S_RX_SAVE)
            with open(path, "rb") as f:
                same = f.read() == data
            os.close(fd)
        finally:
            app.close()
        print("serial linkbench %6.2f MB/s, file identical: %s, window round trip median %.1f ms, max %.1f ms" % (
            size / (t1 - t0) / 1e6, same, statistics.median(samples), max(samples)))
        # socat reading the program's end of the same pty pair.
        out = os.path.join(s.tmp, "socat-serial.bin")
        sc = subprocess.Popen(["socat", "-u", "OPEN:%s,raw,echo=0" % s.com_program["COM7"],
                               "OPEN:%s,creat,trunc" % out])
        time.sleep(0.3)
        fd = os.open(s.com["COM7"], os.O_RDWR | os.O_NOCTTY)
        t0 = time.time()
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view[:65536]):]
        while os.path.getsize(out) < size and time.time() - t0 < 120:
            time.sleep(0.01)
        t1 = time.time()
        sc.kill()
        sc.wait()
        os.close(fd)
        print("serial socat to a file %6.2f MB/s" % (size / (t1 - t0) / 1e6))

    # ---- transmit --------------------------------------------------------------
    def transmit(self):
        print("== transmit (ceiling: one chunk per 1 ms pause)")
        s = self.s
        text_size = 256 * 1024
        line = "".join(chr(0x30 + i % 40) for i in range(78)) + "\r\n"
        text = (line * (text_size // len(line) + 1))[:text_size]
        file_size = 2 * 1024 * 1024
        fpath = os.path.join(s.tdrive, "bench-send.bin")
        with open(fpath, "wb") as f:
            f.write(pattern(file_size))
        # Serial pane into the pty.
        for what, size in (("text", text_size), ("file", file_size)):
            app = self.app()
            try:
                _, ports = app.combo(lb.IDC_PORT_LIST)
                app.select(lb.IDC_PORT_LIST, ports.index("COM7"))
                app.click(lb.IDC_OPEN_PORT)
                app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口COM7已打开")
                fd = os.open(s.com["COM7"], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
                termios.tcflush(fd, termios.TCIOFLUSH)
                if what == "text":
                    app.set_text(lb.IDC_S_TX_AREA, text)
                else:
                    app.click(lb.IDC_S_TX_FILE)
                    app.wait_box()
                    app.file_dialog(r"T:\bench-send.bin")
                    app.sync()
                got = 0
                t0 = time.time()
                app.click(lb.IDC_S_SEND)
                while got < size and time.time() - t0 < 600:
                    r, _, _ = select.select([fd], [], [], 1)
                    if r:
                        got += len(os.read(fd, 65536))
                t1 = time.time()
                os.close(fd)
            finally:
                app.close()
            print("serial %-4s %8.1f KB/s (ceiling 512 B/ms = 512 KB/s)" % (what, size / (t1 - t0) / 1e3))
        # Network pane, TCP server with a client, and UDP.
        for mode in ("tcp", "udp"):
            for what, size in (("text", text_size), ("file", file_size)):
                app = self.app()
                try:
                    if mode == "tcp":
                        self.serve(app)
                        rx = self.s.peer_popen([sys.executable, "-c", TCP_TAKER % size, self.s.ADDR],
                                               stdout=subprocess.PIPE)
                    else:
                        app.select(lb.IDC_PROTOCOL, 0)
                        app.ip_set(lb.IDC_TARGET_IP, self.s.PEER)
                        app.set_text(lb.IDC_TARGET_PORT, "47100")
                        rx = self.s.peer_popen([sys.executable, "-c", UDP_TAKER % size, self.s.PEER],
                                               stdout=subprocess.PIPE)
                    assert rx.stdout.readline().strip() == b"ready"
                    if mode == "tcp":
                        app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
                    else:
                        app.click(SESSION)
                        app.wait_text(NET_STATUS, lambda t: "UDP" in t)
                    if what == "text":
                        app.set_text(lb.IDC_N_TX_AREA, text)
                    else:
                        app.click(lb.IDC_N_TX_FILE)
                        app.wait_box()
                        app.file_dialog(r"T:\bench-send.bin")
                        app.sync()
                    t0 = time.time()
                    app.click(lb.IDC_N_SEND)
                    secs = float(rx.stdout.readline().strip() or "nan")
                    rx.wait()
                finally:
                    app.close()
                chunk = 128 if what == "text" else 520
                print("net %s %-4s %8.1f KB/s (ceiling %d B/ms = %d KB/s)"
                      % (mode, what, size / secs / 1e3, chunk, chunk))
        os.unlink(fpath)

    # ---- memory ----------------------------------------------------------------
    def memory(self):
        print("== working set after streaming 100 MB into the network pane")
        size = 100 * 1000 * 1000
        for save in (True, False):
            app = self.program()
            try:
                before = app.memory()["working_set"]
                if save:
                    path = start_saving(app, N_RX_SAVE, "bench-mem.bin")
                self.serve(app)
                # Printable text, so that the full display compares with the
                # control alone holding the same kind of text.
                p = self.sender("text", self.s.ADDR, 8801, size)
                app.wait_text(NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
                p.stdin.write(b"go\n")
                p.stdin.flush()
                self.wait_count(app, N_RECV, size, 3600)
                after = app.memory()
                p.kill()
                if save:
                    app.click(N_RX_SAVE)
                    os.unlink(path)
            finally:
                app.close()
            print("saving %-3s: working set %.1f MB before, %.1f MB after (peak %.1f MB)" % (
                "on" if save else "off", before / 1e6, after["working_set"] / 1e6, after["peak_working_set"] / 1e6))
        print("the edit control alone holding 1 MiB of text: working set %.1f MB (empty: %.1f MB)" % (
            self.control_alone("text", 1024 * 1024)[2] / 1e6, self.control_alone("text", 1)[2] / 1e6))


def main():
    which = sys.argv[1:] or ["display", "convert", "receive", "transmit", "memory"]
    b = Bench()
    for w in which:
        getattr(b, w)()


if __name__ == "__main__":
    main()
