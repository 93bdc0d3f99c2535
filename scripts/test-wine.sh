#!/usr/bin/env bash
# The conformance suite of QUENTAR.dll under Wine: a fresh 32-bit prefix inside the build tree, the
# host, the DLL, the simulated wlanapi.dll and the simulated adapter driver in one folder of its C:
# drive, and the host run there. The host installs and starts the driver services itself, since a
# prefix's services stop when its last program exits. Exits non-zero on any failed case.
# Usage: test-wine.sh [build-dir]   (default build/win32, after `cmake --build --preset win32`)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}

export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

for file in conformance.exe link_check.exe QUENTAR.dll wlanapi.dll quentar_adapter.sys; do
  [ -f "$build/conformance/$file" ] || { echo "test-wine: $build/conformance/$file is missing" >&2; exit 1; }
done

rm -rf "$WINEPREFIX"
echo "creating the Wine prefix $WINEPREFIX"
timeout 300 wineboot -i
timeout 60 wineserver -w

folder="$WINEPREFIX/drive_c/quentar"
mkdir -p "$folder"
cp "$build"/conformance/{conformance.exe,link_check.exe,QUENTAR.dll,wlanapi.dll,quentar_adapter.sys} "$folder/"

status=0
(cd "$folder" && timeout 120 wine 'C:\quentar\link_check.exe') || status=$?
(cd "$folder" && timeout 600 wine 'C:\quentar\conformance.exe') || status=$?

# The station program, quentar.exe, run as a child process by its own test host beside the same doubles.
for file in station_test.exe quentar.exe; do
  [ -f "$build/conformance/$file" ] || { echo "test-wine: $build/conformance/$file is missing" >&2; exit 1; }
  cp "$build/conformance/$file" "$folder/"
done
(cd "$folder" && timeout 300 wine 'C:\quentar\station_test.exe') || status=$?
timeout 60 wineserver -k || true
if [ "$status" -ne 0 ]; then
  echo "test-wine: the conformance suite failed (exit status $status)" >&2
fi
exit "$status"
