#!/usr/bin/env bash
# The release as integrators take it, after scripts/release.sh (and, for the Wine hosts, the win32
# test build with its simulated driver and wlanapi.dll): the archives' file lists and version
# resources, CMake consumers (MinGW under Wine, and native), a host built like Microsoft's tools
# build one, the C# declarations under Mono and the Python package from its wheel in a fresh
# virtual environment, offline; then the 64-bit hosts of the bridge (built like Microsoft's tools build
# one, and the CMake consumer for x86-64 MinGW) in a 64-bit (WoW64) prefix.
# Usage: test-release.sh [win32-test-build [x64-test-build]]   (default build/win32 and build/x64)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
build64=${2:-build/x64}
python=/usr/bin/python3
version=$(sed -n 's/^project(quentar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$PWD/build/release/hosts
win=$work/win32
linux=$work/linux-sim

rm -rf "$work"
mkdir -p "$win" "$linux"
"$python" -m zipfile -e "dist/QUENTAR-$version-win32.zip" "$win"
tar -xzf "dist/QUENTAR-$version-linux-sim.tar.gz" -C "$linux"

echo "== release: archives"
"$python" scripts/check_release.py dist "$version"
bash scripts/check-exports.sh "$win/bin/QUENTAR.dll"
bash scripts/check-exports.sh "$win/bin/x64/QUENTAR64.dll"

# The report of tests/release/consumer (and of the MSVC-ABI host) for a measured value, or
# "untouched", and what Wlan_Connect returned.
report() {
  printf 'version %s\nnQUENTAR 1\nassignment returns its left side\nGetAntRSSI(0) returned 1, result %s\n' "$version" "$1"
  printf 'Wlan_Connect returned %s\nWlan_Disconnect returned 1\n' "$2"
}

failed=0
# compare WHAT EXPECTED ACTUAL
compare() {
  if [ "$2" != "$3" ]; then
    printf '%s: expected\n%s\ngot\n%s\n' "$1" "$2" "$3"
    failed=1
  else
    echo "$1: as expected"
  fi
}

# Natively every host runs on each machine the bundle describes: the one libquentar.so serves when
# no scenario is named, then each example scenario. What antenna 0 measures and what a connection
# returns there come from the station program (virtual clock, so connections take no time).
export QUENTAR_SIM_CLOCK=virtual
station=$linux/bin/quentar
json_field() {
  "$python" -c 'import json, sys; o = json.load(sys.stdin); v = o[sys.argv[1]]; print("untouched" if v is None else v)' "$1"
}

echo "== release: native hosts (CMake consumer, C# under Mono, the Python package from its wheel, offline)"
cmake -S tests/release/consumer -B "$work/consumer-native" -G Ninja -DCMAKE_PREFIX_PATH="$linux" >/dev/null
cmake --build "$work/consumer-native" >/dev/null
if cmake -S tests/release/consumer -B "$work/consumer-linux-win" -G Ninja -DCMAKE_PREFIX_PATH="$win" >/dev/null 2>&1; then
  echo "the Windows CMake package: expected a Linux build to be refused, got it accepted"
  failed=1
fi
mcs -nologo -warnaserror -out:"$work/QuentarTest.exe" "$linux/csharp/Quentar.cs" tests/release/csharp/QuentarTest.cs
"$python" -m venv "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index --no-deps "$linux/python/quentar-$version-py3-none-any.whl"

for scenario in "" "$linux"/share/quentar/scenarios/*.json; do
  [ -z "$scenario" ] || [ -f "$scenario" ] || continue
  machine=${scenario:+scenario $(basename "$scenario")}
  echo "-- ${machine:-the machine of no scenario}"
  if [ -n "$scenario" ]; then export QUENTAR_SIM_SCENARIO=$scenario; else unset QUENTAR_SIM_SCENARIO; fi
  rssi=$("$station" --json rssi --antenna 0 | json_field rssi_dbm) || true
  connect=$("$station" --json connect QUENTAR-TEST 2>/dev/null | json_field returned) || true
  compare "native consumer" "$(report "$rssi" "$connect")" "$("$work/consumer-native/consumer" 2>&1 >/dev/null)"
  LD_LIBRARY_PATH="$linux/lib" mono "$work/QuentarTest.exe" "$rssi" "$connect" || failed=1
  QUENTAR_LIBRARY="$linux/lib/libquentar.so" QUENTAR_PROGRAM="$station" QUENTAR_EXPECT_RSSI0="$rssi" \
    "$work/venv/bin/python" -m unittest discover -s tests/bindings/python -t tests/bindings/python || failed=1
done
unset QUENTAR_SIM_SCENARIO

echo "== release: hosts of QUENTAR.dll under Wine"
clang++ --target=i686-pc-windows-msvc -ffreestanding -fno-exceptions -fno-rtti -O1 -Wall -Wextra -Werror \
  -I"$win/include" -c tests/release/msvc_host.cpp -o "$work/msvc_host.obj"
lld-link /nologo /safeseh:no /nodefaultlib /entry:mainCRTStartup /subsystem:console /out:"$work/msvc_host.exe" \
  "$work/msvc_host.obj" "$win/lib/QUENTAR.lib" "$(i686-w64-mingw32-gcc -print-file-name=libkernel32.a)"
cmake -S tests/release/consumer -B "$work/consumer-mingw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" \
  -DCMAKE_PREFIX_PATH="$win" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH >/dev/null
cmake --build "$work/consumer-mingw" >/dev/null

export WINEPREFIX=$work/wine-prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
timeout 300 wineboot -i
timeout 60 wineserver -w
folder=$WINEPREFIX/drive_c/bundle
mkdir -p "$folder"
cp "$build"/conformance/{bundle_check.exe,wlanapi.dll,quentar_adapter.sys} "$win/bin/QUENTAR.dll" \
  "$work/msvc_host.exe" "$work/consumer-mingw/consumer.exe" "$folder/"
wine_rssi=$(cd "$folder" && wine 'C:\bundle\bundle_check.exe' --expected | tr -d '\r')
for host in msvc_host consumer; do
  compare "$host.exe under Wine" "$(report "$wine_rssi" 0)" \
    "$(cd "$folder" && timeout 120 wine "C:\\bundle\\bundle_check.exe" "C:\\bundle\\$host.exe" 2>&1 >/dev/null | tr -d '\r')"
done
timeout 60 wineserver -k || true

echo "== release: hosts of QUENTAR64.dll under Wine, in a 64-bit prefix"
clang++ --target=x86_64-pc-windows-msvc -ffreestanding -fno-exceptions -fno-rtti -O1 -Wall -Wextra -Werror \
  -I"$win/include" -c tests/release/msvc_host.cpp -o "$work/msvc_host64.obj"
lld-link /nologo /nodefaultlib /entry:mainCRTStartup /subsystem:console /out:"$work/msvc_host64.exe" \
  "$work/msvc_host64.obj" "$win/lib/x64/QUENTAR64.lib" "$(x86_64-w64-mingw32-gcc -print-file-name=libkernel32.a)"
cmake -S tests/release/consumer -B "$work/consumer-mingw64" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-x86_64.cmake" -DCMAKE_PREFIX_PATH="$win" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH >/dev/null
cmake --build "$work/consumer-mingw64" >/dev/null

export WINEPREFIX=$work/wine64-prefix WINEARCH=win64
timeout 300 wineboot -i
timeout 60 wineserver -w
folder=$WINEPREFIX/drive_c/bundle
mkdir -p "$folder"
# bin/x64 as a 64-bit host takes it; the x86-64 driver, and its services created by a 64-bit program
# so that Wine starts them in its 64-bit device host (scripts/test-wine64.sh).
cp "$build"/conformance/{bundle_check.exe,wlanapi.dll} "$build64"/wow64/{quentar_adapter.sys,host64.exe} \
  "$win"/bin/x64/* "$work/msvc_host64.exe" "$work/consumer-mingw64/consumer.exe" "$folder/"
for host in msvc_host64 consumer; do
  # bundle_check deletes the services when it is done.
  (cd "$folder" && timeout 60 wine 'C:\bundle\host64.exe' --create-adapter-services)
  compare "$host.exe (64-bit) under Wine" "$(report "$wine_rssi" 0)" \
    "$(cd "$folder" && timeout 120 wine "C:\\bundle\\bundle_check.exe" "C:\\bundle\\$host.exe" 2>&1 >/dev/null | tr -d '\r')"
done
timeout 60 wineserver -k || true

[ "$failed" -eq 0 ] || { echo "test-release: FAILED" >&2; exit 1; }
echo "test-release: every host of the release works"
