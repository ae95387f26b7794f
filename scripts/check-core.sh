#!/usr/bin/env bash
# Fails when a core file (any source or header under platform/, linkbench/,
# modcfg/ or modcfgctl/ whose name does not end in _win or _posix) includes a
# platform header: Win32 and Winsock headers, or the POSIX socket, interface
# and code-page headers that only the _posix files may use.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
win='windows|winsock2|ws2tcpip|iphlpapi|setupapi|commctrl|commdlg|winuser|windef'
posix='sys/socket|arpa/inet|netinet/in|net/if|ifaddrs|iconv|poll|unistd|linux/[a-z_]+'
bad=$(find platform linkbench modcfg modcfgctl -type f \( -name '*.cpp' -o -name '*.h' \) \
  ! -name '*_win.cpp' ! -name '*_win.h' ! -name '*_posix.cpp' ! -name '*_posix.h' -print0 \
  | xargs -0 -r grep -l -E "#\s*include\s*[<\"]($win|$posix)\.h" || true)
if [ -n "$bad" ]; then
  echo "core files that include platform headers:"; echo "$bad"; exit 1
fi
echo "core files are platform-free"
