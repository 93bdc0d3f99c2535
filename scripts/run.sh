#!/usr/bin/env bash
# The main job: install what the build needs, build the library for Linux (on the simulated
# machine) and for 32-bit Windows (QUENTAR.dll and quentar.exe), then check both antennas of the
# simulated laptop with the station program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh win32
cmake --preset native
cmake --build --preset native
cmake --preset win32
cmake --build --preset win32
echo "built: build/win32/QUENTAR.dll and build/win32/tools/quentar.exe"
./build/native/tools/quentar check --min -70 --max-imbalance 10
