#!/usr/bin/env bash
# The benchmarks: the native ones on the simulated machine (the library's own time, with the time
# inside the simulated platform calls counted apart), then the figures of the real QUENTAR.dll under
# Wine, taken by the conformance host in a prefix of its own under build/win32/bench-prefix; last the
# bridge's cost in a 64-bit prefix: the same calls on QUENTAR.dll in the 32-bit host and through
# QUENTAR64.dll in the 64-bit one (scripts/test-wine64.sh's prefix, made afresh).
# The station log's figures come from a private loopback PostgreSQL server started here.
# Usage: bench.sh [runs under Wine, default 5] [arguments for quentar_bench ...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true

bash scripts/install-deps.sh all
for preset in native win32 x64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

echo "== native ($(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'))"
# The station log's server case: a loopback PostgreSQL of the benchmark's own, stopped on the way out.
log_server=build/native/bench-log-server
bash scripts/log-test-server.sh start "$log_server" >/dev/null
trap 'bash scripts/log-test-server.sh stop "$log_server"' EXIT
export QUENTAR_BENCH_LOG_SERVER="postgresql://postgres@127.0.0.1:$(cat "$log_server/port")/quentar_test"
build/native/bench/quentar_bench "$@"
echo "== native: the line report over 100,000 checks, from an SQLite file and from the same server"
build/native/bench/quentar_report_bench
unset QUENTAR_BENCH_LOG_SERVER
bash scripts/log-test-server.sh stop "$log_server"
trap - EXIT

echo "== wine"
build=build/win32
export WINEPREFIX="$PWD/$build/bench-prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
[ -d "$WINEPREFIX" ] || { timeout 300 wineboot -i; timeout 60 wineserver -w; }
folder="$WINEPREFIX/drive_c/quentar"
mkdir -p "$folder"
cp "$build"/conformance/{conformance.exe,QUENTAR.dll,wlanapi.dll,quentar_adapter.sys} "$folder/"
status=0
(cd "$folder" && timeout 600 wine 'C:\quentar\conformance.exe' --performance "$runs") || status=$?
timeout 60 wineserver -k || true

echo "== wine, 64-bit prefix"
bash scripts/test-wine64.sh prefix build/x64 build/win32 >/dev/null
bash scripts/test-wine64.sh run build/x64 conformance.exe --performance "$runs" || status=$?
bash scripts/test-wine64.sh run build/x64 host64.exe --benchmark "$runs" || status=$?
bash scripts/test-wine64.sh stop build/x64
exit "$status"
