#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: it installs only what
# is missing. Usage: install-deps.sh [native|win32|x64|all]
# With win32 or all it also fetches the Debian source packages of SQLite and libpq, at the versions of
# the installed -dev packages, into $QUENTAR_SRC_CACHE (default /var/cache/quentar-src): the win32
# build compiles them into quentar.exe.
set -euo pipefail
what=${1:-all}

# chromium and python3: the tests open the line report's page in a headless browser.
native_pkgs=(cmake ninja-build g++ libgtest-dev libbenchmark-dev valgrind clang libclang-rt-14-dev libcli11-dev
  nlohmann-json3-dev nettle-dev pkg-config libsqlite3-dev sqlite3 libpq-dev postgresql chromium python3)
win32_pkgs=(g++-mingw-w64-i686 binutils-mingw-w64-i686 dpkg-dev tcl make)
# The 64-bit bridge, its test host and the x86-64 driver of the WoW64 prefix.
x64_pkgs=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)
wine_pkgs=(wine wine32:i386 wine64)
# The release and the hosts that take it: MSVC-ABI linking, the C# declarations, the Python package.
release_pkgs=(llvm lld mono-mcs mono-runtime python3-venv python3-pip python3-setuptools python3-wheel python3-pefile)

missing=()
want() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
}

case "$what" in
  native) want "${native_pkgs[@]}" ;;
  win32)  want "${native_pkgs[@]}" "${win32_pkgs[@]}" ;;
  x64)    want "${native_pkgs[@]}" "${win32_pkgs[@]}" "${x64_pkgs[@]}" ;;
  all)    want "${native_pkgs[@]}" "${win32_pkgs[@]}" "${x64_pkgs[@]}" "${wine_pkgs[@]}" "${release_pkgs[@]}" ;;
  *) echo "usage: $0 [native|win32|x64|all]" >&2; exit 2 ;;
esac

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "$what" = native ] && exit 0

# The sources of the libraries the Windows program links statically: the same Debian versions as the
# native -dev packages, so both builds run the same SQLite and libpq.
cache=${QUENTAR_SRC_CACHE:-/var/cache/quentar-src}
sources_list=/etc/apt/sources.list.d/quentar-deb-src.sources
fetched() { # the unpacked tree of source package $1 at version $2
  local upstream=${2#*:}
  upstream=${upstream%-*}
  echo "$cache/$1-$upstream"
}
need_source=()
for dev in libsqlite3-dev libpq-dev; do
  read -r package version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$dev")
  [ -f "$(fetched "$package" "$version")/.quentar-fetched" ] || need_source+=("$package=$version")
done
if [ ${#need_source[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && [ ! -w "$(dirname "$cache")" ]; then
    echo "install-deps: source packages missing (run as root to fetch): ${need_source[*]}" >&2
    exit 1
  fi
  if [ ! -f "$sources_list" ]; then
    # Each deb stanza of the archive again as deb-src: the same URIs, suites and key.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types:[^\n]*deb/ && /URIs: http:\/\/deb\.debian\.org/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' /etc/apt/sources.list.d/debian.sources >"$sources_list"
    apt-get update -q
  fi
  mkdir -p "$cache"
  for wanted in "${need_source[@]}"; do
    package=${wanted%%=*}
    version=${wanted#*=}
    tree=$(fetched "$package" "$version")
    rm -rf "$tree"
    (cd "$cache" && apt-get source -q "$wanted")
    touch "$tree/.quentar-fetched"
  done
fi

# Both built once for Windows beside their sources, so that a win32 build folder only links them
# (a machine without them builds them in its build folder).
if [ -w "$cache" ]; then
  bash "$(dirname "$0")/build-win32-deps.sh" "$cache/win32-deps"
fi
