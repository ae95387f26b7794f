#!/usr/bin/env bash
# Checks that each given Windows program is a PE32+ program of the expected
# subsystem whose imports are system DLLs only (runtimes linked in
# statically). Programs are GUI programs; those named after --console are
# console programs.
#
#   check-imports.sh GUI.exe... [--console CONSOLE.exe...]
set -u
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|ws2_32|iphlpapi|setupapi|advapi32|shell32|msvcrt|ole32|oleaut32|version|shlwapi|uxtheme|imm32|winmm|rpcrt4|psapi)\.dll$'
status=0
subsystem=00000002
kind=GUI
for exe in "$@"; do
  if [ "$exe" = --console ]; then subsystem=00000003; kind=console; continue; fi
  dump=$(x86_64-w64-mingw32-objdump -p "$exe") || { echo "$exe: cannot read"; status=1; continue; }
  grep -q 'Magic[[:space:]]*020b' <<<"$dump" || { echo "$exe: not PE32+"; status=1; }
  grep -q "Subsystem[[:space:]]*$subsystem" <<<"$dump" || { echo "$exe: not a $kind program"; status=1; }
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then echo "$exe imports $dll"; status=1; fi
  done < <(awk '/DLL Name:/ {print $3}' <<<"$dump")
  [ $status = 0 ] && echo "$exe: PE32+ $kind, imports: $(awk '/DLL Name:/ {printf "%s ", $3}' <<<"$dump")"
done
exit $status
