#!/usr/bin/env bash
# The main job: install what the build needs, build the library for Linux (on the simulated
# machine) and for 32-bit Windows (QUENTAR.dll and quentar.exe), then check both antennas of the
# simulated laptop with the station program. Only what it runs or hands over is built, not the
# tests (scripts/test.sh builds those).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh win32
cmake --preset native >/dev/null
cmake --preset win32 >/dev/null
# Both builds at once: each is a handful of files, so neither fills the cores alone.
cmake --build --preset native --target quentar_tool quentar &
native=$!
cmake --build --preset win32 --target QUENTAR quentar_tool
wait "$native"
echo "built: build/win32/QUENTAR.dll and build/win32/station/quentar.exe"
./build/native/station/quentar check --min -70 --max-imbalance 10
