#!/usr/bin/env bash
# Builds and starts one of the programs under Wine.
#
#   scripts/run.sh [linkbench|modcfg] [--host-network]
#
# On the current display when there is one, otherwise in a private Xvfb. Once
# the window is up a screenshot is saved and its path printed; the program
# keeps running until it is closed or this script is interrupted (Ctrl+C).
#
# modcfg runs by default inside a private network namespace together with the
# module simulator and a handful of simulated modules, so that its search
# never broadcasts onto the host's network. --host-network runs it on the
# host's own network instead, for real modules on your own LAN.
#
# The environment (display, namespaces, Wine prefix, fonts, wineserver) is
# made by the same code as the end-to-end tests' session: tests/e2e/session.py.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-linkbench}
mode=${2:-}
case "$program" in linkbench|modcfg) ;; *) echo "usage: $0 [linkbench|modcfg] [--host-network]" >&2; exit 2;; esac
case "$mode" in ""|--host-network) ;; *) echo "usage: $0 [linkbench|modcfg] [--host-network]" >&2; exit 2;; esac

"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null

export LANG=${LANG:-zh_CN.UTF-8}
exec python3 "$root/tests/e2e/session.py" run "$program" ${mode:+"$mode"}
