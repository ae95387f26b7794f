#!/usr/bin/env bash
# Fails when modcfg's folders include each other against their layering:
#   record/ (the configuration record, its rules and texts, .cfg files)
#           includes nothing of wire/, ui/ or app/;
#   wire/   (packet, exchange engine, reply judges) may include record/ but
#           nothing of ui/ or app/, and holds no Win32 glue (no *_win file);
#   ui/     (the main dialog and its parts) may include record/ and wire/
#           but nothing of app/;
#   app/    (start-up) may include them all.
# Neither record/ nor wire/ knows the dialogs: they include no dlgkit/ header
# and no control identifier or private message of modcfg/resources/.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
# forbid FOLDER REGEX: no file under modcfg/FOLDER includes a path matching REGEX.
forbid() {
    local folder=$1 forbidden=$2
    local bad
    bad=$(grep -rln -E "#\s*include\s*\"($forbidden)/" "modcfg/$folder" || true)
    if [ -n "$bad" ]; then
        echo "modcfg/$folder includes a header of $forbidden:"
        echo "$bad"
        status=1
    fi
}
forbid record 'modcfg/(wire|ui|app)|modcfg/resources|dlgkit'
forbid wire 'modcfg/(ui|app)|modcfg/resources|dlgkit'
forbid ui 'modcfg/app'
glue=$(find modcfg/wire -name '*_win.*' -print)
if [ -n "$glue" ]; then
    echo "modcfg/wire holds Win32 glue:"
    echo "$glue"
    status=1
fi
[ $status -eq 0 ] && echo "modcfg layers: record/ < wire/ < ui/ < app/, each including only the folders below it"
exit $status
