#!/usr/bin/env python3
"""Runs a Windows console program of the build (a glue test) under Wine inside
the end-to-end session, so that it sees the session's namespace, prefix and
COM ports. The session's facts reach the program as environment variables:
E2E_COM_PORTS (e.g. "COM7=/dev/pts/3;COM8=/dev/pts/5", the peer ends),
E2E_ADDR and E2E_PEER.

    run_in_session.py bin/linkbench_glue_tests.exe [args...]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    s = rig.Session.get()
    exe = sys.argv[1]
    if not os.path.isabs(exe):
        exe = os.path.join(s.build, exe)
    env = {
        "E2E_COM_PORTS": ";".join("%s=%s" % kv for kv in sorted(s.com.items())),
        "E2E_ADDR": s.ADDR,
        "E2E_PEER": s.PEER,
    }
    r = s.wine_run(exe, sys.argv[2:], env=env, stdout=None, stderr=None)
    return r.returncode


if __name__ == "__main__":
    sys.exit(main())
