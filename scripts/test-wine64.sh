#!/usr/bin/env bash
# The bridge and the 32-bit library as 64-bit Windows runs them: a fresh 64-bit (WoW64) prefix inside
# the x64 build tree, with the 64-bit host, QUENTAR64.dll and the x86-64 simulated adapter driver from
# the x64 build, and the 32-bit hosts, QUENTAR.dll, quentar.exe and the simulated wlanapi.dll from the
# win32 build, all in one folder of its C: drive.
#
# The driver's services are created by the 64-bit host before each program runs: a service that a
# 32-bit program creates is marked for Wine's 32-bit device host, which cannot load an x86-64
# driver; one created by a 64-bit program is started in the 64-bit one, whoever starts it.
#
# Usage: test-wine64.sh [build-dir [win32-build-dir]]
#                                     the whole run (default build/x64 and build/win32, after both
#                                     presets' builds); exits non-zero on any failure
#        test-wine64.sh prefix build-dir win32-build-dir
#                                     one step: a fresh prefix with the programs in place
#        test-wine64.sh run build-dir program [argument...]
#                                     one step: run one program of that folder in the prefix
#        test-wine64.sh stop build-dir
#                                     one step: stop the prefix's wineserver
# `ctest --preset x64` runs the steps as tests that share one prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(host64.exe conformance.exe link_check.exe station_test.exe)
x64_files=(host64.exe QUENTAR64.dll quentar_adapter.sys)
win32_files=(conformance/conformance.exe conformance/link_check.exe conformance/station_test.exe
  conformance/QUENTAR.dll conformance/wlanapi.dll station/quentar.exe)

case "${1:-}" in
  prefix) step=prefix; build=${2:?usage: test-wine64.sh prefix build-dir win32-build-dir}
    win32=${3:?usage: test-wine64.sh prefix build-dir win32-build-dir}; shift 3 ;;
  run | stop) step=$1; build=${2:?usage: test-wine64.sh $1 build-dir}; shift 2 ;;
  *) step=all; build=${1:-build/x64}; win32=${2:-build/win32} ;;
esac

source scripts/wine_prefix.sh
wine_environment win64 "$build"

make_prefix() {
  local file
  for file in "${x64_files[@]}"; do
    [ -f "$build/wow64/$file" ] || { echo "test-wine64: $build/wow64/$file is missing" >&2; exit 1; }
  done
  for file in "${win32_files[@]}"; do
    [ -f "$win32/$file" ] || { echo "test-wine64: $win32/$file is missing (build the win32 preset)" >&2; exit 1; }
  done
  fresh_prefix
  for file in "${x64_files[@]}"; do cp "$build/wow64/$file" "$folder/"; done
  for file in "${win32_files[@]}"; do cp "$win32/$file" "$folder/"; done
}

run_program() {
  local program=$1
  shift
  (cd "$folder" && timeout 60 wine 'C:\quentar\host64.exe' --create-adapter-services &&
    timeout 600 wine "C:\\quentar\\$program" "$@")
}


case "$step" in
  prefix) make_prefix ;;
  run) run_program "${1:?usage: test-wine64.sh run build-dir program [argument...]}" "${@:2}" ;;
  stop) stop_prefix ;;
  all)
    make_prefix
    status=0
    for program in "${programs[@]}"; do
      run_program "$program" || { status=$?; echo "test-wine64: $program failed (exit status $status)" >&2; }
    done
    stop_prefix
    exit "$status"
    ;;
esac
