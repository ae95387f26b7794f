#!/usr/bin/env bash
# Fails when modcfg's folders include each other against their layering:
# app/ (the dialog and its shell parts) may include protocol/ and config/;
# protocol/ (search and commands) may include config/ but never app/;
# config/ (record, panel, pages, files) includes neither.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
check() {
    local folder=$1 forbidden=$2
    local bad
    bad=$(grep -rln -E "#\s*include\s*\"modcfg/($forbidden)/" "modcfg/$folder" || true)
    if [ -n "$bad" ]; then
        echo "modcfg/$folder includes modcfg/{$forbidden}:"
        echo "$bad"
        status=1
    fi
}
check protocol 'app'
check config 'app|protocol'
[ $status -eq 0 ] && echo "modcfg layers: protocol/ and config/ include no folder above them"
exit $status
