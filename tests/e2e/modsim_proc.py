"""The module simulator (tools/modsim) as a child process with its state
folder. The caller says how to start it inside its network namespace; the
folder holds every datagram the simulator received, the records of its
modules and its counters, read back here for the checks."""
import os
import subprocess


def mac_bytes(text):
    """The six bytes of a hardware address written 02:5A:51:00:00:01 (or
    with dashes), as a record or a datagram holds them."""
    return bytes(int(x, 16) for x in text.replace("-", ":").split(":"))


def modsim_path(s):
    """The simulator of the native build beside the session's build folder,
    or the one MODSIM names."""
    return os.environ.get("MODSIM") or os.path.join(os.path.dirname(os.path.abspath(s.build)), "native", "bin",
                                                    "modsim")


class ModsimProcess:
    serial = 0

    def __init__(self, popen, command, bind, state, args):
        """popen(argv, **kw) starts argv in the simulator's namespace;
        command is the simulator's path with any prefix that enters the
        namespace; args (str or bytes) follow the fixed options."""
        self.state = state
        argv = list(command) + ["--bind", bind, "--state-dir", state, "--quiet"] + list(args)
        self.proc = popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().decode()
        if not line.startswith("modsim: ready"):
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
                err = ""
            else:
                err = self.proc.stderr.read().decode()
            raise AssertionError("modsim did not start: %r %s" % (line, err))

    @classmethod
    def next_serial(cls):
        ModsimProcess.serial += 1
        return ModsimProcess.serial

    def requests(self):
        """[(source, bytes)] of every datagram the simulator received."""
        out = []
        try:
            with open(os.path.join(self.state, "requests.log")) as f:
                for line in f:
                    _, src, _, hexbytes = line.split()
                    out.append((src, bytes.fromhex(hexbytes)))
        except FileNotFoundError:
            pass
        return out

    def record(self, mac):
        with open(os.path.join(self.state, "records", mac.replace(":", "-") + ".bin"), "rb") as f:
            return f.read()

    def stats(self):
        try:
            with open(os.path.join(self.state, "stats")) as f:
                return {k: int(v) for k, v in (line.split() for line in f if line.strip())}
        except FileNotFoundError:
            return {}

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class PeerModsim(ModsimProcess):
    """The simulator in the e2e session's peer namespace, bound to the peer
    address, with a state folder of its own in the session's tmp folder."""

    def __init__(self, s, *args):
        state = os.path.join(s.tmp, "modsim-%d-%d" % (os.getpid(), self.next_serial()))
        super().__init__(s.peer_popen, [modsim_path(s)], s.PEER, state, args)
