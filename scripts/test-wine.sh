#!/usr/bin/env bash
# The win32 programs under Wine: a fresh 32-bit prefix inside the build tree, the hosts, the DLL, the
# simulated wlanapi.dll and the simulated adapter driver in one folder of its C: drive, and the hosts
# run there. The conformance host installs and starts the driver services itself, since a prefix's
# services stop when its last program exits.
#
# Usage: test-wine.sh [build-dir]               the whole run: a fresh prefix, the link check, the
#                                               conformance suite, the station program's tests (default build/win32, after
#                                               `cmake --build --preset win32`); exits non-zero on any failure
#        test-wine.sh prefix build-dir          one step: a fresh prefix with the programs in place
#        test-wine.sh run build-dir program [argument...]
#                                               one step: run one program of that folder in the prefix
#        test-wine.sh stop build-dir            one step: stop the prefix's wineserver
# `ctest --preset win32` runs the steps as tests that share one prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

# station_test.exe runs the station program, quentar.exe, as a child process beside the same doubles.
programs=(link_check.exe conformance.exe station_test.exe)
files=("${programs[@]}" QUENTAR.dll wlanapi.dll quentar_adapter.sys quentar.exe)

case "${1:-}" in
  prefix | run | stop) step=$1; build=${2:?usage: test-wine.sh $1 build-dir}; shift 2 ;;
  *) step=all; build=${1:-build/win32} ;;
esac

source scripts/wine_prefix.sh
wine_environment win32 "$build"

make_prefix() {
  local file
  for file in "${files[@]}"; do
    [ -f "$build/conformance/$file" ] || { echo "test-wine: $build/conformance/$file is missing" >&2; exit 1; }
  done
  fresh_prefix
  for file in "${files[@]}"; do cp "$build/conformance/$file" "$folder/"; done
}

run_program() {
  local program=$1
  shift
  (cd "$folder" && timeout 600 wine "C:\\quentar\\$program" "$@")
}


case "$step" in
  prefix) make_prefix ;;
  run) run_program "${1:?usage: test-wine.sh run build-dir program [argument...]}" "${@:2}" ;;
  stop) stop_prefix ;;
  all)
    make_prefix
    status=0
    for program in "${programs[@]}"; do
      run_program "$program" || { status=$?; echo "test-wine: $program failed (exit status $status)" >&2; }
    done
    # One run of the performance report, so that it keeps working; scripts/bench.sh takes the figures.
    run_program conformance.exe --performance 1 || { status=$?; echo "test-wine: the performance report failed" >&2; }
    stop_prefix
    exit "$status"
    ;;
esac
