#!/usr/bin/env python3
"""The send tools of linkbench in the real window, run by hand (never by the
test command) inside the end-to-end session:

    E2E_BUILD=build/win python3 bench/sendtools_bench.py [sequence] [turnaround] [stop]

sequence    a command list of ENTRIES zero-pause entries of SIZE bytes each
            (loaded from a .lbcmd file) sent to a TCP peer, against the same
            bytes sent from the send area by the main send path; the rate is
            the bytes over the time from the peer's first read to its last.
turnaround  an auto-reply's turn-around on TCP and on the pty: the peer
            writes a frame, and the time from that write (the frame's end) to
            the reply's arrival, over SAMPLES frames, at the default gap of
            20 ms and at a gap of 0; to be set beside the gap.
stop        from the click on 停止 to the run's state line "已停止", while a
            run pauses, as seen from outside (an upper bound: the driver's
            round trips are in it).

Environment: ENTRIES (1000), SIZES ("16,128"), SAMPLES (100), RUNS (3).
"""
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import rig  # noqa: E402
import lb_ids as lb  # noqa: E402
from peers import open_serial  # noqa: E402
from sendtools_rig import (SerialDuplex, TcpDuplex, add_entry, add_rule, open_auto_reply,  # noqa: E402
                           open_command_list)
from test_frames import set_frames  # noqa: E402

ENTRIES = int(os.environ.get("ENTRIES", 1000))
SIZES = [int(x) for x in os.environ.get("SIZES", "16,128").split(",")]
SAMPLES = int(os.environ.get("SAMPLES", 100))
RUNS = int(os.environ.get("RUNS", 3))


def serve(app, s):
    app.click(lb.IDC_SESSION)
    app.wait_text(lb.IDC_NET_STATUS, "网络状态：TCP服务器监听中...")
    peer = TcpDuplex(s)
    app.wait_text(lb.IDC_NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=4)
    return peer


def entry_text(i, size):
    return "".join(chr(0x41 + (i + k) % 26) for k in range(size))


def wait_bytes(peer, count, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        span = peer.span()
        if span and span[2] >= count:
            return span
        time.sleep(0.05)
    raise AssertionError("the peer took %s of %d bytes" % (peer.span(), count))


def sequence(s):
    print("== a sequence of %d zero-pause entries beside the main send path, TCP" % ENTRIES)
    for size in SIZES:
        texts = [entry_text(i, size) for i in range(ENTRIES)]
        path = os.path.join(s.tdrive, "bench-%d.lbcmd" % size)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write("linkbench-commands 1\n")
            for i, t in enumerate(texts):
                f.write("send\te%d\ttext\t%s\tnewline=0\tchecksum=none\tpause=0\n" % (i, t))
        total = size * ENTRIES
        rates = {"sequence": [], "main": []}
        for _ in range(RUNS):
            app = s.start("linkbench")
            try:
                peer = serve(app, s)
                cl = open_command_list(app)
                app.select(lb.IDC_CL_TARGET, 1, win=cl)
                app.click(lb.IDC_CL_LOAD, win=cl)
                app.file_dialog("T:\\bench-%d.lbcmd" % size)
                app.sync(win=cl)
                app.click(lb.IDC_CL_SEND_ALL, win=cl)
                first, last, _ = wait_bytes(peer, total)
                rates["sequence"].append(total / max(last - first, 1e-6))
                app.wait_text(lb.IDC_CL_STATE, "已完成", timeout=30, win=cl)
                peer.clear()
                app.set_text(lb.IDC_N_TX_AREA, "".join(texts))
                app.click(lb.IDC_N_SEND)
                first, last, _ = wait_bytes(peer, total)
                rates["main"].append(total / max(last - first, 1e-6))
                peer.stop()
            finally:
                app.close()
        seq, main = statistics.median(rates["sequence"]), statistics.median(rates["main"])
        print("  %4d-byte entries: sequence %8.1f KB/s, main send path %8.1f KB/s: %5.0f %%  (runs %s / %s)" %
              (size, seq / 1e3, main / 1e3, 100 * seq / main, ["%.0f" % (r / 1e3) for r in rates["sequence"]],
               ["%.0f" % (r / 1e3) for r in rates["main"]]))


def turnaround(s):
    print("== auto-reply turn-around: the frame's write to the reply's arrival, %d frames" % SAMPLES)
    for link in ("tcp", "serial"):
        for gap in ("20", "0"):
            app = s.start("linkbench")
            try:
                if link == "tcp":
                    peer = serve(app, s)
                    set_frames(app, net={"gap": gap})
                else:
                    open_serial(app)
                    peer = SerialDuplex(s)
                    set_frames(app, serial={"gap": gap})
                ar = open_auto_reply(app)
                add_rule(app, ar, "PING", "PONG", network=link == "tcp")
                app.click(lb.IDC_AR_ENABLE, win=ar)
                times = []
                for _ in range(SAMPLES):
                    peer.clear()
                    sent = peer.send(b"PING")
                    deadline = time.time() + 2
                    while time.time() < deadline and peer.first_time(b"PONG") is None:
                        time.sleep(0.002)
                    got = peer.first_time(b"PONG")
                    if got is not None:
                        times.append((got - sent) * 1000)
                    time.sleep(0.03)
                peer.stop()
            finally:
                app.close()
            times.sort()
            print("  %-6s gap %2s ms: median %6.1f ms, p90 %6.1f ms, max %6.1f ms, bound %d ms, %d answered" %
                  (link, gap, statistics.median(times), times[int(len(times) * 0.9)], times[-1], int(gap) + 5,
                   len(times)))


def stop(s):
    print("== 停止 while a run pauses, click to the state line (driver round trips included)")
    app = s.start("linkbench")
    try:
        open_serial(app)
        peer = SerialDuplex(s)
        cl = open_command_list(app)
        add_entry(app, cl, "a", data="A", pause=60000)
        add_entry(app, cl, "b", data="B")
        times = []
        for _ in range(10):
            app.click(lb.IDC_CL_SEND_ALL, win=cl)
            app.wait_text(lb.IDC_CL_STATE, "正在发送：a", win=cl)
            time.sleep(0.1)
            started = time.time()
            app.click(lb.IDC_CL_STOP, win=cl)
            app.wait_text(lb.IDC_CL_STATE, "已停止", win=cl)
            times.append((time.time() - started) * 1000)
        peer.stop()
    finally:
        app.close()
    print("  median %.1f ms, max %.1f ms over %d stops" % (statistics.median(times), max(times), len(times)))


def main():
    s = rig.Session.get()
    which = sys.argv[1:] or ["sequence", "turnaround", "stop"]
    for name in which:
        {"sequence": sequence, "turnaround": turnaround, "stop": stop}[name](s)


if __name__ == "__main__":
    main()
