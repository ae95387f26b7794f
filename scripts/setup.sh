#!/usr/bin/env bash
# Installs what the build, the programs and the tests need on a fresh Debian
# machine. Idempotent; needs root (apt). Installs only what is missing.
set -euo pipefail
pkgs=(
  cmake make g++ python3
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  wine wine64 xvfb xauth x11-utils imagemagick fonts-wqy-microhei locales
  socat iproute2 procps psmisc e2fsprogs file
  flake8 clang-format
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Locales for the language tests (the programs read the system default
# language from them under Wine).
for loc in zh_CN.UTF-8 en_US.UTF-8 zh_TW.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc%.UTF-8}\.utf-\?8$"; then
    if [ "$(id -u)" = 0 ]; then
      sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen 2>/dev/null || true
      grep -q "^${loc} UTF-8" /etc/locale.gen 2>/dev/null || echo "${loc} UTF-8" >> /etc/locale.gen
      need_gen=1
    fi
  fi
done
if [ "${need_gen:-0}" = 1 ]; then locale-gen >/dev/null; fi
echo "setup: ready"
