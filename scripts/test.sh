#!/usr/bin/env bash
# Every test: the native suite, the same suite under the address and undefined-behaviour
# sanitizers, the fuzz targets for a bounded run, the soak and valgrind's memcheck, the win32 build
# with its export-table check, and the conformance suite of the real QUENTAR.dll under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh all
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

for preset in native native-sanitize native-fuzz; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done

echo "== soak"
build/native-sanitize/tests/soak

echo "== valgrind"
bash scripts/valgrind.sh build/native

echo "== win32"
cmake --preset win32
cmake --build --preset win32
bash scripts/check-exports.sh build/win32/QUENTAR.dll

echo "== wine"
bash scripts/test-wine.sh build/win32
