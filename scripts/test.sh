#!/usr/bin/env bash
# Every test, through CTest. Builds the five test presets side by side (native, native-sanitize,
# native-fuzz, win32, x64), then runs build/all: the CTest project of tests/all that holds the tests
# of those folders, labelled unit, sanitize, fuzz, wine and wine64 (the native suite, the same under
# the address and undefined-behaviour sanitizers, the fuzz targets for a bounded run, the win32 export
# and import checks, the MinGW link check and the conformance suite under Wine, the bridge and the
# win32 build's programs in a 64-bit (WoW64) prefix), and the steps over them: the
# soak (soak), valgrind's memcheck (valgrind), the release, its hosts and a second build of it
# compared byte for byte (release). Ends with CTest's summary.
# Usage: test.sh [ctest option...]    e.g. test.sh -L wine; afterwards `ctest --test-dir build/all -L wine`
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh all
cores=$(nproc)
presets=(native native-sanitize native-fuzz win32 x64)
# Side by side the builds keep the cores busy through each other's long files and links; each
# gets a share of the jobs so that together they stay within memory.
jobs=$((cores / 2 + 1))

pids=()
for preset in "${presets[@]}"; do
  mkdir -p "build/$preset"
  { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs"; } >"build/$preset/build.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!presets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "built ${presets[$i]}"
  else
    echo "test: the ${presets[$i]} build failed (build/${presets[$i]}/build.log):" >&2
    tail -n 40 "build/${presets[$i]}/build.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

# The folders named each time: a build/all of an earlier run keeps no list of its own.
cmake -S tests/all -B build/all -G Ninja "-DQUENTAR_BUILDS=$(IFS=';'; echo "${presets[*]}")" >/dev/null
exec ctest --test-dir build/all -j "$cores" --output-on-failure "$@"
