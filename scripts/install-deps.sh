#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: it installs only what
# is missing. Usage: install-deps.sh [native|win32|x64|all]
set -euo pipefail
what=${1:-all}

native_pkgs=(cmake ninja-build g++ libgtest-dev libbenchmark-dev valgrind clang libclang-rt-14-dev libcli11-dev
  nlohmann-json3-dev libssl-dev)
win32_pkgs=(g++-mingw-w64-i686 binutils-mingw-w64-i686)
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

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi

if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
