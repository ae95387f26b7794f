#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# bounded time (FUZZ_SECONDS, default 20) from its seed corpus.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${FUZZ_SECONDS:-20}
ls "$root"/fuzz/*_fuzz.cpp >/dev/null 2>&1 || { echo "no fuzz targets"; exit 0; }
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DBUILD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do targets+=(--target "$(basename "$src" .cpp)"); done
cmake --build "$root/build/fuzz" -j "${JOBS:-$(nproc)}" "${targets[@]}" || exit 1
status=0
for src in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$root/build/fuzz/corpus-$name"; mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  args=("$corpus"); [ -d "$seeds" ] && args+=("$seeds")
  echo "-- $name for ${secs}s"
  if "$root/build/fuzz/bin/$name" -max_total_time="$secs" -print_final_stats=0 "${args[@]}" >"$root/build/fuzz/$name.log" 2>&1; then
    echo "$name: no finding"
  else
    echo "$name: FAILED"; tail -40 "$root/build/fuzz/$name.log"; status=1
  fi
done
exit $status
