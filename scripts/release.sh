#!/usr/bin/env bash
# The release, built from clean build folders of this tree, written into dist/ (or the folder given):
#   QUENTAR-<version>-win32.zip       QUENTAR.dll, quentar.exe, the import libraries, the header,
#                                     the CMake package, the Python package, the C# declarations;
#                                     in bin/x64 and lib/x64 the bridge for 64-bit hosts, QUENTAR64.dll,
#                                     with the QUENTAR.dll and quentar.exe it runs beside it
#   QUENTAR-<version>-linux-sim.tar.gz the same library and program on the simulated machine
#   SHA256SUMS                        of both archives; each archive also carries its own
# What goes in comes from `cmake --install`. Every time stamp is the commit's (SOURCE_DATE_EPOCH),
# so two runs from the same commit in different folders give the same bytes.
# Usage: release.sh [--win32-build folder] [output-folder]
#   --win32-build  take the win32 half from that build of the win32 preset (the release-win32
#                  configuration in another folder, as scripts/test.sh has it already built) instead
#                  of a clean build/release-win32
set -euo pipefail
cd "$(dirname "$0")/.."
win32_build=
if [ "${1:-}" = --win32-build ]; then
  win32_build=$(realpath "${2:?usage: release.sh [--win32-build folder] [output-folder]}")
  shift 2
fi
out=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)
python=/usr/bin/python3

bash scripts/install-deps.sh all
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
  echo "release: the tree has changes that are not committed: these archives are not the commit's" >&2
fi
export TZ=UTC LC_ALL=C
umask 022

version=$(sed -n 's/^project(quentar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=build/release
rm -rf build/release-native build/release-win32 build/release-x64 "$work"
mkdir -p "$work"

# stage PRESET NAME [FOLDER]: builds the preset's release payload (in FOLDER, configured already, or
# in a clean build/PRESET) and installs it into $work/NAME.
stage() {
  local folder=${3:-build/$1}
  [ -n "${3:-}" ] || cmake --preset "$1" >/dev/null
  cmake --build "$folder" --target quentar_release
  cmake --install "$folder" --prefix "$work/$2" >/dev/null
}
if [ -n "$win32_build" ]; then
  { grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$win32_build/CMakeCache.txt" &&
    grep -q '^CMAKE_TOOLCHAIN_FILE:FILEPATH=.*/cmake/mingw-i686\.cmake$' "$win32_build/CMakeCache.txt"; } ||
    { echo "release: $win32_build is not a build of the win32 preset" >&2; exit 1; }
  stage release-win32 win32 "$win32_build"
else
  stage release-win32 win32
fi
stage release-x64 win32
# The bridge starts quentar.exe, which loads QUENTAR.dll, from its own folder.
cp "$work/win32/bin/QUENTAR.dll" "$work/win32/bin/quentar.exe" "$work/win32/bin/x64/"
stage release-native linux-sim

# The wheel, built offline from a copy of the installed package folder (the build leaves files behind).
cp -r "$work/win32/python" "$work/wheel-source"
"$python" -m pip wheel --quiet --no-build-isolation --no-deps --no-index -w "$work/wheel" "$work/wheel-source"
for name in win32 linux-sim; do
  cp "$work"/wheel/quentar-"$version"-*.whl "$work/$name/python/"
done

rm -f "$out"/QUENTAR-*.zip "$out"/QUENTAR-*.tar.gz "$out/SHA256SUMS"
for name in win32 linux-sim; do
  (cd "$work/$name" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs -d '\n' sha256sum > SHA256SUMS)
done
"$python" scripts/pack.py "$work/win32" "$out/QUENTAR-$version-win32.zip" "$SOURCE_DATE_EPOCH"
"$python" scripts/pack.py "$work/linux-sim" "$out/QUENTAR-$version-linux-sim.tar.gz" "$SOURCE_DATE_EPOCH"
(cd "$out" && sha256sum "QUENTAR-$version-win32.zip" "QUENTAR-$version-linux-sim.tar.gz" > SHA256SUMS && cat SHA256SUMS)
