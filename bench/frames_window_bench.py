#!/usr/bin/env python3
"""Receive rates of linkbench's network pane with frames (time prefix and
sent-data marker, gap 20 ms) beside the same runs without them, run by hand
(never by the test command) inside the end-to-end session:

    E2E_BUILD=build/win python3 bench/frames_window_bench.py [display] [save] [memory]

display  a TCP peer streams 768 KiB of text lines and 256 KiB of text
         without line breaks into the display (they fit with and without frame
         heads); time until the counter shows it all
save     a TCP peer streams 32 MiB with raw saving and 8 MiB with hex saving
         (frame lines when frames are on); each file is checked
memory   the program's working set after 1000 KiB of text lines in the display,
         frames on and off

Each measurement alternates off and on in the same session, ROUNDS times
(default 3), and prints the medians and the ratio on/off.
"""
import os
import re
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import rig  # noqa: E402
import lb_ids as lb  # noqa: E402
from peers import STREAM, ScriptPeer, start_saving, stream_bytes  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "3"))


class Bench:
    def __init__(self):
        self.s = rig.Session.get()

    def app(self, frames):
        app = self.s.start("linkbench", locale="zh_CN.UTF-8")
        if frames:
            app.menu(lb.IDM_RECEIVE_SETTINGS)
            dlg = app.wait_dialog("接收设置")
            app.click(lb.IDC_RS_N_TIME, win=dlg)
            app.click(lb.IDC_RS_N_SENT, win=dlg)
            app.click(1, win=dlg)
            app.wait_until(lambda: not any(b.hwnd == dlg for b in app.boxes()), what="dialog closed")
        app.click(lb.IDC_SESSION)
        app.wait_text(lb.IDC_NET_STATUS, "网络状态：TCP服务器监听中...")
        return app

    def stream(self, app, size, kind):
        p = ScriptPeer(self.s.peer_popen, STREAM, [self.s.ADDR, 8801, size, kind, 30])
        assert p.line() == "ready"
        app.wait_text(lb.IDC_NET_STATUS, lambda t: t.startswith("客户端IP:"), timeout=5)
        t0 = time.time()
        p.tell("go")
        deadline = t0 + 900
        while int(app.text(lb.IDC_N_RECV)) < size:
            if time.time() > deadline:
                raise AssertionError("stream stalled at %s" % app.text(lb.IDC_N_RECV))
            time.sleep(0.02)
        elapsed = time.time() - t0
        p.stop()
        return elapsed

    def rounds(self, run):
        times = {False: [], True: []}
        for _ in range(ROUNDS):
            for frames in (False, True):
                times[frames].append(run(frames))
        off = " ".join("%.2f" % t for t in times[False])
        on = " ".join("%.2f" % t for t in times[True])
        print("    seconds, off: %s; on: %s" % (off, on))
        return statistics.median(times[False]), statistics.median(times[True])

    @staticmethod
    def report(what, size, off, on):
        rate_off, rate_on = size / off / 1e6, size / on / 1e6
        print("%-34s off %7.2f MB/s   on %7.2f MB/s   on/off %5.1f %%" % (what, rate_off, rate_on,
                                                                          100.0 * rate_on / rate_off))

    def display(self):
        # Lines of text, as device logs come, and text without line breaks,
        # which Wine's edit control takes slowest.
        for kind, size in (("lines", 768 * 1024), ("text", 256 * 1024)):
            def run(frames):
                app = self.app(frames)
                try:
                    t = self.stream(app, size, kind)
                    text = app.text(lb.IDC_N_RX_AREA)
                    if frames:
                        text = re.sub(r"(\r\n)?\[\d\d:\d\d:\d\d\.\d\d\d\] RX< ", "", text)
                    assert text == stream_bytes(size, kind).decode("ascii"), "display lost data"
                    return t
                finally:
                    app.close()
            off, on = self.rounds(run)
            self.report("TCP into the display, %s" % kind, size, off, on)

    def save(self):
        for hex_mode, size in ((False, 32 * 1024 * 1024), (True, 8 * 1024 * 1024)):
            def run(frames):
                app = self.app(frames)
                try:
                    if hex_mode:
                        app.click(lb.IDC_N_RX_HEX)
                    path = start_saving(app, lb.IDC_N_RX_SAVE, "bench-frames.bin")
                    t = self.stream(app, size, "bytes")
                    app.click(lb.IDC_N_RX_SAVE)
                    with open(path, "rb") as f:
                        content = f.read()
                    data = stream_bytes(size, "bytes")
                    if not hex_mode:
                        assert content == data, "raw file differs"
                    else:
                        groups = re.sub(rb"\[\d\d:\d\d:\d\d\.\d\d\d\] RX< ", b"", content).replace(b"\r\n", b"")
                        assert groups == "".join("%02X " % b for b in data).encode(), "hex file differs"
                    os.unlink(path)
                    return t
                finally:
                    app.close()
            off, on = self.rounds(run)
            self.report("TCP saved %s" % ("as hex" if hex_mode else "raw"), size, off, on)

    def memory(self):
        size = 1000 * 1024
        for frames in (False, True):
            app = self.app(frames)
            try:
                before = app.memory()["working_set"]
                self.stream(app, size, "lines")
                app.sync()
                after = app.memory()["working_set"]
            finally:
                app.close()
            print("working set, %s: %.1f MB before, %.1f MB after %d KiB in the display" % (
                "frames on " if frames else "frames off", before / 1e6, after / 1e6, size // 1024))


def main():
    what = sys.argv[1:] or ["display", "save", "memory"]
    b = Bench()
    for w in what:
        getattr(b, w)()


if __name__ == "__main__":
    main()
