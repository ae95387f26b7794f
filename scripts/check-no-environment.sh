#!/usr/bin/env bash
# Checks that each given Windows program reads no environment variable of its
# own: it imports none of the calls that read or change the environment, and
# holds no name of a variable of the programs (LINKBENCH_, MODCFG_), neither
# as bytes nor as UTF-16 text. The C runtime's own start-up copy of the
# environment is not a read of a variable and is left alone.
set -u
calls='^(GetEnvironmentVariable[AW]?|ExpandEnvironmentStrings[AW]?|GetEnvironmentStrings[AW]?|SetEnvironmentVariable[AW]?|getenv|_wgetenv|getenv_s|_wgetenv_s|_dupenv_s|_wdupenv_s|_putenv|_wputenv)$'
status=0
for exe in "$@"; do
  dump=$(x86_64-w64-mingw32-objdump -p "$exe") || { echo "$exe: cannot read"; status=1; continue; }
  found=$(awk '/DLL Name:/ {dll=1; next} dll && NF >= 3 {print $3}' <<<"$dump" | grep -E "$calls" || true)
  if [ -n "$found" ]; then echo "$exe imports $(echo $found)"; status=1; fi
  for name in LINKBENCH_ MODCFG_; do
    wide=$(printf '%s' "$name" | sed 's/./&\\x00/g')
    if grep -qaF "$name" "$exe" || LC_ALL=C grep -qaP "$wide" "$exe"; then
      echo "$exe holds the name $name"; status=1
    fi
  done
done
[ $status = 0 ] && echo "no environment variable is read: $*"
exit $status
