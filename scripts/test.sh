#!/usr/bin/env bash
# Every test: the native suite, the same suite under the address and undefined-behaviour
# sanitizers, the fuzz targets for a bounded run, and on the win32 build the export-table check, the
# MinGW link check and the conformance suite of the real QUENTAR.dll under Wine, on the x64 build the
# bridge and the win32 build's programs in a 64-bit (WoW64) prefix; then the soak and
# valgrind's memcheck, and the release, its hosts and a second build of it compared byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh all

for preset in native native-sanitize native-fuzz win32 x64; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== soak"
build/native-sanitize/tests/soak

echo "== valgrind"
bash scripts/valgrind.sh build/native

echo "== release"
bash scripts/release.sh
bash scripts/test-release.sh build/win32 build/x64
bash scripts/check-reproducible.sh
