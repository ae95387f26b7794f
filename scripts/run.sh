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
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-linkbench}
mode=${2:-}
case "$program" in linkbench|modcfg) ;; *) echo "usage: $0 [linkbench|modcfg] [--host-network]" >&2; exit 2;; esac

"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null

run="$root/build/run"
mkdir -p "$run"
export WINEPREFIX="$run/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=${LANG:-zh_CN.UTF-8}
started=()
netns=""
cleanup() {
  set +e
  for p in "${started[@]}"; do kill "$p" 2>/dev/null; done
  if [ -n "$netns" ]; then
    ip netns exec "$netns" wineserver -k 2>/dev/null
    ip netns pids "$netns" 2>/dev/null | xargs -r kill 2>/dev/null
    ip netns pids "${netns}p" 2>/dev/null | xargs -r kill 2>/dev/null
    ip netns del "$netns" 2>/dev/null; ip netns del "${netns}p" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display: the current one if it answers, else a private Xvfb.
private_x=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 120 199); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break; done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  started+=($!)
  export DISPLAY=":$n"
  private_x=1
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
fi

in_net() { if [ -n "$netns" ]; then ip netns exec "$netns" "$@"; else "$@"; fi; }

if [ "$program" = modcfg ] && [ "$mode" != --host-network ]; then
  [ "$(id -u)" = 0 ] || { echo "modcfg runs in a private network namespace, which needs root (or use --host-network)" >&2; exit 1; }
  netns="zqrun$$"
  ip netns add "$netns"; ip netns add "${netns}p"
  a="vz$$"; b="vz$$p"
  ip link add "$a" type veth peer name "$b"
  ip link set "$a" netns "$netns"; ip link set "$b" netns "${netns}p"
  ip netns exec "$netns" ip link set lo up
  ip netns exec "$netns" ip addr add 10.77.0.1/24 dev "$a"
  ip netns exec "$netns" ip link set "$a" up
  ip netns exec "$netns" ip route add default via 10.77.0.2
  ip netns exec "${netns}p" ip link set lo up
  ip netns exec "${netns}p" ip addr add 10.77.0.2/24 dev "$b"
  ip netns exec "${netns}p" ip link set "$b" up
  ip netns exec "${netns}p" ip route add default via 10.77.0.1
  if [ -x "$root/build/native/bin/modsim" ]; then
    ip netns exec "${netns}p" "$root/build/native/bin/modsim" --bind 10.77.0.2 --demo >"$run/modsim.log" 2>&1 &
    started+=($!)
    echo "module simulator: simulated modules answer on the private network (log: $run/modsim.log)"
  fi
fi

if [ ! -e "$WINEPREFIX/.ready" ]; then
  in_net wineboot -i >/dev/null 2>&1
  touch "$WINEPREFIX/.ready"
fi
# The dialogs ask for SimSun, which Wine lacks: draw it with the CJK font.
for face in 宋体 SimSun; do
  in_net wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
if [ "$private_x" = 1 ]; then
  # No window manager in a private X server: no 2-second waits on hide.
  in_net wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
in_net wineserver -k 2>/dev/null || true
in_net wineserver -w 2>/dev/null || true

in_net wine "$root/build/win/bin/$program.exe" &
prog=$!
started+=($prog)

# Wait for the window, then take the screenshot.
shot="$run/$program.png"
for _ in $(seq 200); do
  if xwininfo -root -tree 2>/dev/null | grep -qE '"(串口网络调试助手|Lumeo网络配置工具|Net Module Configure)"'; then break; fi
  sleep 0.1
done
sleep 1
import -window root "$shot" 2>/dev/null && echo "screenshot: $shot"
echo "$program is running on display $DISPLAY; close its window or press Ctrl+C to stop."
wait "$prog" || true
