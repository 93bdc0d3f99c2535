#!/usr/bin/env bash
# valgrind memcheck over every native unit test executable, the soak and the quentar tool: any
# memory error, and any block definitely or indirectly lost at exit, fails the run. The tests and the
# soak run on the virtual clock; the tool's waits are real. As many programs at a time as there are cores.
# Usage: valgrind.sh [build-dir]   (default build/native, after `cmake --build --preset native`)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
logs="$build/valgrind"
rm -rf "$logs"
mkdir -p "$logs"

export memcheck="--tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect
  --errors-for-leak-kinds=definite,indirect --track-origins=yes --quiet"

# One line a run: a name for the log, the expected exit status, then the command.
runs=()
for test in "$build"/tests/unit/*_test "$build"/tests/station/*_test; do
  # The log server's tests count the records of the server the build's tests share, which runs beside
  # this; the program's own runs into a server of this script's cover the same code below.
  [ "$(basename "$test")" = station_log_server_test ] && continue
  runs+=("$(basename "$test") 0 $test")
done
runs+=("soak 0 $build/tests/unit/soak")
tool="$build/station/quentar"
# A server of its own, not the one the build's tests share, its schema made before the runs start:
# they run at once, so `log show` must not come before the first check.
log_server="$build/valgrind-log-server"
bash scripts/log-test-server.sh start "$log_server" >/dev/null
trap 'bash scripts/log-test-server.sh stop "$log_server"' EXIT
# Under memcheck, with a run on every core, a connection takes longer than the program's own timeout.
server="postgresql://postgres@127.0.0.1:$(cat "$log_server/port")/quentar_test?connect_timeout=60"
QUENTAR_SIM_CLOCK=virtual "$tool" check --min -70 --serial SN-SCHEMA --log "$server" >/dev/null
runs+=("tool-check-log 0 $tool check --min -70 --serial SN-V --operator valgrind --log $logs/station.db"
       "tool-check-server 0 $tool --json check --min -70 --serial SN-V --log $server"
       "tool-check-unreachable 0 $tool check --min -70 --serial SN-V --log postgresql://postgres@127.0.0.1:1/x --outbox $logs/outbox.db"
       "tool-log-show-server 0 $tool --json log show --log $server"
       "tool-log-missing 66 $tool log show --log $logs/none.db"
       "tool-log-folder 73 $tool check --min -70 --serial SN-V --log $logs")
runs+=("tool-rssi 0 $tool rssi"
       "tool-trace-rssi 0 $tool --trace rssi"
       "tool-check 0 $tool check --min -70 --max-imbalance 10"
       "tool-check-limits 0 $tool --json check --limits examples/limits/antenna-check.json"
       "tool-check-invalid 3 $tool --scenario examples/scenarios/driver-queries-fail.json check --min -70"
       "tool-bad-limits 64 $tool check --limits examples/scenarios/default-laptop.json"
       "tool-diagnose 0 $tool --json diagnose"
       "tool-diagnose-refused 3 $tool --scenario examples/scenarios/driver-refuses-selection.json diagnose"
       "tool-status 0 $tool --json status"
       "tool-connect 0 $tool connect QUENTAR-TEST"
       "tool-connect-absent 1 $tool connect NO-SUCH-NETWORK"
       "tool-disconnect 0 $tool disconnect"
       "tool-no-adapter 2 $tool --scenario examples/scenarios/no-adapter.json rssi"
       "tool-usage 64 $tool"
       "tool-bad-scenario 64 $tool --scenario /nonexistent.json rssi"
       "tool-overflow-scenario 64 $tool --scenario $logs/overflow.json rssi"
       "tool-connect-stopped 1 $tool --scenario examples/scenarios/service-not-running.json --json connect QUENTAR-TEST"
       "tool-csv-full 74 $tool monitor --count 2 --csv /dev/full")
echo '{"devices": [{"adapter": {"device_id": 1e309}}], "devices": []}' >"$logs/overflow.json"

run_one() {
  local name=$1 expected=$2
  shift 2
  local status=0
  # shellcheck disable=SC2086
  valgrind $memcheck --log-file="$logs/$name.log" "$@" >"$logs/$name.out" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "valgrind: $name: expected exit status $expected, got $status" >&2
    cat "$logs/$name.log" >&2
    return 1
  fi
  echo "valgrind: $name clean"
}
export -f run_one
export logs

failed=0
printf '%s\n' "${runs[@]}" |
  xargs -P "$(nproc)" -L 1 bash -c 'run_one "$@"' _ || failed=1
if [ "$failed" -ne 0 ]; then
  echo "valgrind: memory errors or leaks found (logs in $logs)" >&2
  exit 1
fi
echo "valgrind: ${#runs[@]} programs, no memory errors, no definite or indirect leaks"
