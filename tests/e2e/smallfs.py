"""A small filesystem of its own inside the session's drive T: (a tmpfs
mounted on a folder of it), for tests that need a disk that fills up.

The wineserver opens the files that Wine programs create, in its own mount
namespace (the one `ip netns exec` gave it when the session started), so the
tmpfs is mounted there, and the test reads what is on it through that
namespace too. The mount is made and removed by the test (as root); a folder
left mounted by a crashed run is unmounted first."""
import os
import subprocess


class SmallFs:
    """A tmpfs of `size_kib` KiB on <drive T:>/<name>, seen by the programs as
    T:\\<name>, in the mount namespace of the session's wineserver."""

    def __init__(self, s, name, size_kib):
        self.server = int(s.state["wineserver_pid"])
        self.path = os.path.join(s.tdrive, name)
        self.winpath = "T:\\" + name
        self.size = size_kib * 1024
        self.unmount(lazy=True)
        os.makedirs(self.path, exist_ok=True)
        self.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0777" % size_kib, "tmpfs", self.path], check=True)

    def run(self, argv, **kw):
        """argv run in the wineserver's mount namespace, with its root and
        working directory: entering a mount namespace alone puts a process at
        the namespace's own root, which is not the server's root where the
        session runs inside a chroot, and the paths would name other places."""
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.DEVNULL)
        return subprocess.run(["nsenter", "-t", str(self.server), "-m", "-r", "-w"] + argv, **kw)

    def seen(self, name):
        """The host path of a file on the filesystem, as the wineserver sees it."""
        return "/proc/%d/root%s" % (self.server, os.path.join(self.path, name))

    def read(self, name):
        with open(self.seen(name), "rb") as f:
            return f.read()

    def mounted(self):
        return self.run(["mountpoint", "-q", self.path]).returncode == 0

    def held_open(self, name):
        """True while some process holds the file open (the wineserver holds
        the files its programs have open)."""
        st = os.stat(self.seen(name))
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                fds = os.listdir("/proc/%s/fd" % pid)
            except OSError:
                continue
            for fd in fds:
                try:
                    other = os.stat("/proc/%s/fd/%s" % (pid, fd))
                except OSError:
                    continue
                if (other.st_dev, other.st_ino) == (st.st_dev, st.st_ino):
                    return True
        return False

    def unmount(self, lazy=False):
        while self.mounted():
            self.run(["umount"] + (["-l"] if lazy else []) + [self.path], check=not lazy)
        if os.path.isdir(self.path) and not os.listdir(self.path):
            os.rmdir(self.path)
