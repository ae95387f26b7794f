#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (or $FUZZ_BUILD) and
# runs each for a bounded time (FUZZ_SECONDS, default 20) from its seed corpus
# (fuzz/seeds/<target>, which every target has). A target fails when it
# crashes, when a sanitizer reports anything (undefined behaviour stops the
# run: the targets are built with -fno-sanitize-recover=all) or when its log
# shows any sanitizer or fuzzer error line. Prints the executions of each.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${FUZZ_SECONDS:-20}
build=${FUZZ_BUILD:-$root/build/fuzz}
ls "$root"/fuzz/*_fuzz.cpp >/dev/null 2>&1 || { echo "no fuzz targets"; exit 0; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DBUILD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do targets+=(--target "$(basename "$src" .cpp)"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}" || exit 1
status=0
for src in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$build/corpus-$name"; mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  log="$build/$name.log"
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "$name: FAILED (no seeds in fuzz/seeds/$name)"; status=1; continue
  fi
  echo "-- $name for ${secs}s"
  "$build/bin/$name" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$build/$name-" \
    "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -ne 0 ] || grep -qE 'runtime error|ERROR: |WARNING: |SUMMARY: ' "$log"; then
    echo "$name: FAILED (exit $rc)"; grep -E 'runtime error|ERROR: |WARNING: |SUMMARY: ' "$log" | head -20
    tail -40 "$log"; status=1
  else
    echo "$name: no finding, ${runs:-?} executions"
  fi
done
exit $status
