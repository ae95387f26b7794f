#!/usr/bin/env bash
# The whole test run: installs what is missing, builds both builds, runs the
# three layers (native unit tests; Windows unit and glue tests under Wine;
# end-to-end tests of the real programs under Wine in Xvfb), then runs each
# fuzz target briefly. Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" || exit 1
status=0
echo "== native unit tests"
ctest --test-dir "$root/build/native" --output-on-failure || status=1
echo "== Windows unit, glue and end-to-end tests under Wine"
ctest --test-dir "$root/build/win" --output-on-failure || status=1
echo "== fuzz targets (bounded)"
"$root/scripts/fuzz.sh" || status=1
exit $status
