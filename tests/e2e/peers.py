"""Peers of the pane tests and the waits around them: the far end of a COM
port pty pair, network peers run as small scripts in the session's
namespaces (a sender fed with hex, a taker that reports what it got), and
the waits for counters, single sends and message boxes."""
import inspect
import os
import select
import subprocess
import sys
import termios
import time
import unittest

import rig
import lb_ids as lb


def open_serial(app, name="COM7"):
    """Opens the named COM port with the pane's default settings."""
    _, ports = app.combo(lb.IDC_PORT_LIST)
    app.select(lb.IDC_PORT_LIST, ports.index(name))
    app.click(lb.IDC_OPEN_PORT)
    app.wait_text(lb.IDC_SERIAL_STATUS, "串口状态：串口%s已打开" % name)


class SerialPeer:
    """The far end of a COM port's pty pair: writes to the program, and
    gathers what the program sends in `got`."""

    def __init__(self, s, name="COM7"):
        self.fd = os.open(s.com[name], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        termios.tcflush(self.fd, termios.TCIOFLUSH)
        self.got = b""

    def write(self, data):
        view = memoryview(data)
        while view:
            try:
                view = view[os.write(self.fd, view):]
            except BlockingIOError:
                select.select([], [self.fd], [], 1)

    def read(self, size, timeout=5):
        """Reads until `size` bytes have come in all, or the time is up."""
        deadline = time.time() + timeout
        while len(self.got) < size:
            left = deadline - time.time()
            if left <= 0:
                break
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    self.got += os.read(self.fd, 65536)
                except BlockingIOError:
                    pass
        return self.got

    def quiet(self, seconds):
        """Reads for a while; returns what came."""
        before = len(self.got)
        self.read(1 << 30, seconds)
        return self.got[before:]

    def take(self):
        g, self.got = self.got, b""
        return g

    def close(self):
        """Closes the peer end (once: a test that removed its pair closed it
        already)."""
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class ScriptPeer:
    """A Python script run by popen (the session's peer_popen or host_popen)
    with its arguments; it takes commands on its standard input, one a line,
    and answers in lines."""

    def __init__(self, popen, script, argv):
        self.p = popen([sys.executable, "-c", script] + [str(a) for a in argv], stdin=subprocess.PIPE,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._buf = b""

    def line(self, timeout=10):
        """The next line the script prints, within the time."""
        deadline = time.time() + timeout
        fd = self.p.stdout.fileno()
        while b"\n" not in self._buf:
            left = deadline - time.time()
            r, _, _ = select.select([fd], [], [], max(left, 0))
            if not r:
                raise AssertionError("peer said nothing within %.1f s" % timeout)
            data = os.read(fd, 65536)
            if not data:
                raise AssertionError("peer ended")
            self._buf += data
        line, _, self._buf = self._buf.partition(b"\n")
        return line.decode().strip()

    def tell(self, cmd):
        self.p.stdin.write((cmd + "\n").encode())
        self.p.stdin.flush()

    def say(self, cmd, timeout=10):
        """Tells a command and returns the answer line."""
        self.tell(cmd)
        return self.line(timeout)

    def stop(self):
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait()
        self.p.stdin.close()
        self.p.stdout.close()


# A sender: TCP client of the program's server, or UDP socket bound to the
# given address; sends each line of hex it is told and answers "sent N".
SENDER = r'''
import socket, sys, binascii
mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
if mode == "tcp":
    s = socket.create_connection((host, port), timeout=5)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
else:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((sys.argv[4], 0))
print("ready", flush=True)
for line in sys.stdin:
    data = binascii.unhexlify(line.strip())
    if mode == "tcp":
        s.sendall(data)
    else:
        s.sendto(data, (host, port))
    print("sent %d" % len(data), flush=True)
'''


class SendingPeer(ScriptPeer):
    """argv: "tcp", host, port or "udp", host, port, own address."""

    def __init__(self, popen, *argv):
        super().__init__(popen, SENDER, argv)

    def send(self, data):
        return self.say(data.hex())


def stream_block(kind):
    """64 KiB of the pattern STREAM sends: printable text, CR LF lines of
    62 characters, or every byte value ("bytes")."""
    if kind == "text":
        return bytes(0x21 + (i * 7) % 90 for i in range(65536))
    if kind == "lines":
        return (bytes(0x30 + i % 40 for i in range(62)) + b"\r\n") * 1024
    return bytes((i * 131 + 7) & 0xFF for i in range(65536))


# A stream: TCP client of the program's server with the given connect and
# send timeout; told a line, it sends `size` bytes of the pattern
# stream_bytes(size, kind) makes and answers "sent". The script carries the
# source of stream_block, so the peer and the tests' expectation share one
# pattern.
STREAM = inspect.getsource(stream_block) + r'''
import socket, sys
host, port, size, kind, timeout = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], float(sys.argv[5])
block = stream_block(kind)
s = socket.create_connection((host, port), timeout=timeout)
print("ready", flush=True)
sys.stdin.readline()
left = size
while left > 0:
    n = min(left, len(block))
    s.sendall(block[:n])
    left -= n
print("sent", flush=True)
sys.stdin.readline()
'''


def stream_bytes(size, kind="bytes"):
    """The first `size` bytes STREAM sends for the kind."""
    block = stream_block(kind)
    return (block * (size // len(block) + 1))[:size]


def start_saving(app, box, name):
    """Turns saving on with a pane's save box into T:\\<name>: clicks the box,
    answers the file dialog with the name and waits for the window; returns
    the host path of the file, removed before. Raises AssertionError when the
    box does not show saving on."""
    path = os.path.join(app.s.tdrive, name)
    if os.path.exists(path):
        os.unlink(path)
    app.click(box)
    app.file_dialog("T:\\" + name)
    app.sync()
    if app.checked(box) != 1:
        raise AssertionError("saving into T:\\%s did not start" % name)
    return path


def fresh_path(test, name):
    """The host path of `name` on the T: drive, removed now and again when
    the test ends."""
    p = os.path.join(test.s.tdrive, name)
    if os.path.exists(p):
        os.unlink(p)
    test.addCleanup(lambda: os.path.exists(p) and os.unlink(p))
    return p


# A taker of what the program sends: TCP client of its server, TCP server
# for its client, or UDP socket. It answers "got" with the hex of all bytes
# so far and "dgrams" with the datagram sizes. It also keeps the host time of
# each read ("first" a needle: the time of the read that completed it;
# "span": the first and the last read's time and the bytes taken), sends
# what it is told ("send", "send2": two writes some milliseconds apart; both
# answer the time the sending began) and, told "answer", sends a reply once
# a trigger arrives (in two writes when split). The clock is the host's:
# namespaces share it.
TAKER = r'''
import binascii, socket, sys, threading, time
mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
rcvbuf = int(sys.argv[4]) if len(sys.argv) > 4 else 0
got, sizes, times, answers, lock = bytearray(), [], [], [], threading.Lock()
reading = threading.Event(); reading.set()
if mode == "tcp-client":
    s = socket.socket()
    if rcvbuf: s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect((host, port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
elif mode == "tcp-server":
    l = socket.socket(); l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    l.bind((host, port)); l.listen(1)
    print("listening", flush=True)
    s, _ = l.accept()
else:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((host, port))
print("ready", flush=True)
def answer(reply, split, delay):
    time.sleep(delay / 1000.0)
    if split:
        s.sendall(reply[:split]); time.sleep(0.005); s.sendall(reply[split:])
    else:
        s.sendall(reply)
def pump():
    while True:
        reading.wait()
        try:
            d = s.recv(65536)
        except OSError:
            return
        if not d and mode != "udp":
            return
        with lock:
            got.extend(d); sizes.append(len(d)); times.append(time.time())
            for a in list(answers):
                if got.find(a[0], a[4]) >= 0:
                    answers.remove(a)
                    threading.Thread(target=answer, args=(a[1], a[2], a[3]), daemon=True).start()
threading.Thread(target=pump, daemon=True).start()
for line in sys.stdin:
    cmd = line.split()
    if cmd[0] == "got":
        deadline = time.time() + float(cmd[2])
        while time.time() < deadline:
            with lock:
                if len(got) >= int(cmd[1]): break
            time.sleep(0.01)
        with lock:
            print(bytes(got).hex() or "-", flush=True)
    elif cmd[0] == "dgrams":
        with lock:
            print(",".join(map(str, sizes)) or "-", flush=True)
    elif cmd[0] == "clear":
        with lock:
            got.clear(); sizes.clear(); times.clear()
        print("ok", flush=True)
    elif cmd[0] == "pause":
        reading.clear(); print("ok", flush=True)
    elif cmd[0] == "resume":
        reading.set(); print("ok", flush=True)
    elif cmd[0] == "close":
        s.shutdown(socket.SHUT_RDWR); s.close(); print("closed", flush=True)
    elif cmd[0] == "first":
        needle, at, n = binascii.unhexlify(cmd[1]), "-", 0
        with lock:
            for size, t in zip(sizes, times):
                n += size
                if got[:n].find(needle) >= 0:
                    at = repr(t); break
        print(at, flush=True)
    elif cmd[0] == "span":
        with lock:
            print("%r %r %d" % (times[0], times[-1], len(got)) if times else "-", flush=True)
    elif cmd[0] == "send":
        at = time.time(); s.sendall(binascii.unhexlify(cmd[1])); print(repr(at), flush=True)
    elif cmd[0] == "send2":
        at = time.time(); s.sendall(binascii.unhexlify(cmd[1])); time.sleep(int(cmd[3]) / 1000.0)
        s.sendall(binascii.unhexlify(cmd[2])); print(repr(at), flush=True)
    elif cmd[0] == "answer":
        with lock:
            trigger = binascii.unhexlify(cmd[1])
            answers.append([trigger, binascii.unhexlify(cmd[2]), int(cmd[3]), int(cmd[4]),
                            max(0, len(got) - len(trigger) + 1)])
        print("ok", flush=True)
'''


class TakingPeer(ScriptPeer):
    """argv: "tcp-client", host, port[, receive buffer] or "tcp-server",
    host, port or "udp", host, port."""

    def __init__(self, popen, *argv):
        super().__init__(popen, TAKER, argv)

    def got(self, size=1, timeout=3):
        """All bytes so far, once at least `size` came or the time is up."""
        h = self.say("got %d %f" % (size, timeout), timeout + 5)
        return b"" if h == "-" else bytes.fromhex(h)

    def dgrams(self):
        d = self.say("dgrams")
        return [] if d == "-" else [int(x) for x in d.split(",")]


def every_byte():
    """Every byte value, each followed by "0" (after a lead byte of a
    double-byte code page that makes no valid character)."""
    return b"".join(bytes([b, 0x30]) for b in range(256))


def every_byte_hex():
    """every_byte() as the hex text of a send area."""
    return "".join("%02X 30 " % b for b in range(256))


def wait_count(app, counter, count, timeout=5):
    """Waits until the counter control shows count."""
    app.wait_text(counter, str(count), timeout=timeout)


def single_send(app, button, counter, count):
    """Clicks the send button for a single send and waits until the sent
    counter shows count and then until the job has ended (caption "发送",
    which the button also shows before the click, so it is waited for only
    once the job has sent everything)."""
    app.click(button)
    wait_count(app, counter, count)
    app.wait_text(button, "发送")


def expect_box(test, app, caption, text, owner, icon=None, answer="OK"):
    """Waits for a message box and checks its text, its owner window (0: none)
    and, when given, its icon ("warning" or "error"); then answers it."""
    box = app.wait_box(caption=caption)
    test.assertEqual(box.text, text)
    test.assertEqual(box.owner, owner)
    if icon:
        test.assertEqual(rig.box_icon(app, box), icon, text)
    if answer:
        box.answer(answer)
        app.sync()
    return box


class LinkbenchCase(unittest.TestCase):
    """A fresh linkbench in the Chinese locale for every test."""

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def setUp(self):
        self.app = self.s.start("linkbench", locale="zh_CN.UTF-8")
        self.addCleanup(self.app.close)


class SharedLinkbenchCase(unittest.TestCase):
    """One linkbench in the Chinese locale for all tests of the class."""

    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()
        cls.app = cls.s.start("linkbench", locale="zh_CN.UTF-8")

    @classmethod
    def tearDownClass(cls):
        cls.app.close()


class SerialPaneCase(LinkbenchCase):
    """A fresh linkbench with the peer end of COM7 for every test; the port is
    opened first unless the class says otherwise."""
    open_port = True

    def setUp(self):
        super().setUp()
        self.peer = SerialPeer(self.s)
        self.addCleanup(self.peer.close)
        if self.open_port:
            open_serial(self.app)
