#!/usr/bin/env bash
# Fails when a core file (any source or header under platform/, linkbench/ or modcfg/
# whose name does not end in _win) includes a platform header.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
bad=$(find platform linkbench modcfg -type f \( -name '*.cpp' -o -name '*.h' \) ! -name '*_win.cpp' ! -name '*_win.h' -print0 \
  | xargs -0 -r grep -l -E '#\s*include\s*[<"](windows|winsock2|ws2tcpip|iphlpapi|setupapi|commctrl|commdlg|winuser|windef)\.h' || true)
if [ -n "$bad" ]; then
  echo "core files that include platform headers:"; echo "$bad"; exit 1
fi
echo "core files are platform-free"
