"""Linux network namespaces of the tests, the benchmarks and the run command:
made with their loopback up, joined by veth pairs, and removed together with
every process left inside them. Whatever a program inside sends stays in the
namespaces (broadcasts included), so nothing reaches the host's network.

    netns.remove(a, b)                       # leftovers of a crashed run
    netns.add(a); netns.add(b)
    netns.join((a, "va", "10.1.0.1", None), (b, "vb", "10.1.0.2", None))
    subprocess.run(netns.in_ns(a, ["ping", "-c1", "10.1.0.2"]))
    netns.remove(a, b)

The names are made unique per checkout or build folder by the callers
(tag()), so that runs of other checkouts never collide.
"""
import hashlib
import os
import signal
import subprocess
import time


def tag(text):
    """A short name part that tells one checkout or build folder apart."""
    return hashlib.sha1(text.encode()).hexdigest()[:5]


def run(argv, check=True, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(argv, check=check, **kw)


def in_ns(ns, argv):
    """argv run inside the namespace ns (None: on the host's network)."""
    return (["ip", "netns", "exec", ns] if ns else []) + list(argv)


def exists(ns):
    return os.path.exists("/run/netns/%s" % ns)


def inode(ns):
    """The namespace's identity, to compare with pid_inode()."""
    try:
        return os.stat("/run/netns/%s" % ns).st_ino
    except FileNotFoundError:
        return None


def pid_inode(pid):
    """The identity of the network namespace that process pid runs in."""
    try:
        return os.stat("/proc/%d/ns/net" % pid).st_ino
    except FileNotFoundError:
        return None


def remove(*namespaces):
    """Removes each namespace that exists, killing the processes left inside
    it first (a crashed run's)."""
    for ns in namespaces:
        if not exists(ns):
            continue
        for p in run(["ip", "netns", "pids", ns], check=False).stdout.split():
            try:
                os.kill(int(p), signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        run(["ip", "netns", "del", ns], check=False)


def add(ns):
    """A new namespace with its loopback up."""
    run(["ip", "netns", "add", ns])
    run(["ip", "-n", ns, "link", "set", "lo", "up"])


def join(a, b):
    """A veth pair between two namespaces. a, b: (namespace, device, IPv4
    address, MAC or None) of each end; each end gets its address /24 and its
    default route through the other, so a broadcast of one reaches the other
    and nothing else. Returns once both ends report the link up; raises
    RuntimeError when they do not within 5 s (a test would otherwise run on a
    link that carries nothing, where "no datagram arrived" proves nothing)."""
    (ns_a, dev_a, _, mac_a), (ns_b, dev_b, _, mac_b) = a, b
    run(["ip", "link", "add", dev_a] + (["address", mac_a] if mac_a else []) + ["type", "veth", "peer", "name", dev_b] +
        (["address", mac_b] if mac_b else []))
    run(["ip", "link", "set", dev_a, "netns", ns_a])
    run(["ip", "link", "set", dev_b, "netns", ns_b])
    for (ns, dev, addr, _), gw in ((a, b[2]), (b, a[2])):
        run(["ip", "-n", ns, "addr", "add", addr + "/24", "dev", dev])
        run(["ip", "-n", ns, "link", "set", dev, "up"])
        run(["ip", "-n", ns, "route", "add", "default", "via", gw])
    for _ in range(100):
        if all("state UP" in run(["ip", "-n", ns, "link", "show", dev]).stdout.decode()
               for ns, dev in ((ns_a, dev_a), (ns_b, dev_b))):
            return
        time.sleep(0.05)
    raise RuntimeError("the veth pair %s (%s) - %s (%s) is not up after 5 s" % (dev_a, ns_a, dev_b, ns_b))


def add_pair(ns, a, b):
    """A veth pair with both ends inside one namespace. a, b: (device, MAC,
    IPv4 address or None) of each end; the ends with an address get it /24."""
    run(["ip", "-n", ns, "link", "add", a[0], "address", a[1], "type", "veth", "peer", "name", b[0], "address",
         b[1]])
    for name, _, addr in (a, b):
        if addr:
            run(["ip", "-n", ns, "addr", "add", addr + "/24", "dev", name])
        run(["ip", "-n", ns, "link", "set", name, "up"])
