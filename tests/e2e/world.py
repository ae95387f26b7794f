"""A Wine world of its own beside the shared end-to-end session: its own
network namespace with the interfaces a case needs, a copy of the session's
prefix and a wineserver started inside the namespace. Wine keeps what it
found when its services started (serial devices, interfaces removed later),
so cases that shape these get a world and never touch the session's
wineserver."""
import copy
import os
import shutil
import signal
import subprocess

import netns
import session as _session

NO_SERIAL_DEV = r'''
set -e
d=$(mktemp -d)
mount -t tmpfs tmpfs "$d"
for n in null zero full random urandom tty ptmx; do
    if [ -e /dev/$n ]; then touch "$d/$n"; mount --bind /dev/$n "$d/$n"; fi
done
for n in pts shm mqueue; do
    if [ -d /dev/$n ]; then mkdir "$d/$n"; mount --bind /dev/$n "$d/$n"; fi
done
mount --move "$d" /dev
exec "$@"
'''


class World:
    """A Wine world of its own beside the shared session: a namespace (with
    the given veth pairs), a copy of the session's prefix (files hard-linked,
    the registry copied) and a wineserver started inside the namespace.
    Programs started through world.session run in it. Wine keeps what it
    found at the start of its services (serial devices, interfaces that are
    removed later), so cases that shape these get a world and never touch
    the session's wineserver.

    no_serial: the prefix maps no COM port and Wine's services start with a
    /dev that has no serial device, so no COM port exists at all."""

    def __init__(self, s, tag, pairs=(), no_serial=False):
        self.s = s
        self.ns = _session.names()["ns"][:-1] + tag
        self.prefix = os.path.join(s.tmp, "prefix-" + tag)
        self.server = None
        self.cleanup()
        try:
            self._build(pairs, no_serial)
        except BaseException:
            self.cleanup()
            raise

    def _build(self, pairs, no_serial):
        netns.add(self.ns)
        for a, b in pairs:
            self.add_pair(a, b)
        subprocess.run(["cp", "-al", self.s.prefix, self.prefix], check=True)
        for reg in ("system.reg", "user.reg", "userdef.reg"):
            p = os.path.join(self.prefix, reg)
            if os.path.exists(p):
                with open(p, "rb") as f:
                    data = f.read()
                os.remove(p)
                if reg == "system.reg" and no_serial:
                    data = self._without_port_mappings(data)
                with open(p, "wb") as f:
                    f.write(data)
        dos = os.path.join(self.prefix, "dosdevices")
        if no_serial:
            for n in os.listdir(dos):
                if n.startswith("com"):
                    os.remove(os.path.join(dos, n))
        self.state = dict(self.s.state, ns=self.ns, prefix=self.prefix)
        self.server = _session.start_wineserver(self.state, self.ns)
        env = _session.wine_env(self.state)
        # The first Wine process starts the services, which look for serial
        # devices once.
        first = ["wine", "cmd", "/c", "exit"]
        if no_serial:
            first = ["unshare", "-m", "sh", "-c", NO_SERIAL_DEV, "sh"] + first
        _session.run_wine(_session.in_ns(self.ns, first), check=False, env=env, timeout=60)
        self.session = copy.copy(self.s)
        self.session.ns = self.ns
        self.session.prefix = self.prefix
        self.session.state = self.state

    @staticmethod
    def _without_port_mappings(data):
        text = data.decode("utf-8", "surrogateescape")
        out, in_ports = [], False
        for line in text.split("\n"):
            if line.startswith("["):
                in_ports = line.lower().startswith("[software\\\\wine\\\\ports]")
            elif in_ports and line.startswith('"'):
                continue
            out.append(line)
        return "\n".join(out).encode("utf-8", "surrogateescape")

    def ip(self, args):
        subprocess.run(_session.in_ns(self.ns, ["ip"] + args), check=True, stdout=subprocess.DEVNULL)

    def add_pair(self, a, b):
        """a, b: (name, MAC, IPv4 address or None), the two ends of a veth pair."""
        netns.add_pair(self.ns, a, b)

    def cleanup(self):
        if os.path.isdir(self.prefix) and netns.exists(self.ns):
            env = _session.wine_env(dict(self.s.state, ns=self.ns, prefix=self.prefix))
            _session.run_wine(_session.in_ns(self.ns, ["wineserver", "-k"]), check=False, env=env, timeout=30)
        if self.server:
            _session.kill_pid(self.server.pid)
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                _session.kill_pid(self.server.pid, signal.SIGKILL)
            self.server = None
        netns.remove(self.ns)
        shutil.rmtree(self.prefix, ignore_errors=True)
