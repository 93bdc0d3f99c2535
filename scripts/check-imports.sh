#!/usr/bin/env bash
# Fails unless each Windows module given imports only system DLLs and msvcrt.dll: nothing of MinGW's
# runtime (libgcc, libstdc++, winpthread) to ship beside it.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: check-imports.sh MODULE..." >&2; exit 2; }
# advapi32, secur32, shell32 and ws2_32: libpq's, linked into quentar.exe for the station log.
allowed='^(kernel32|msvcrt|rpcrt4|wlanapi|advapi32|secur32|shell32|ws2_32)\.dll$'

status=0
for module in "$@"; do
  imports=$(i686-w64-mingw32-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p')
  others=$(tr 'A-Z' 'a-z' <<<"$imports" | grep -Ev "$allowed" || true)
  if [ -n "$others" ]; then
    echo "imports of $module: not a system DLL: $others" >&2
    status=1
  else
    echo "imports of $module: system DLLs only ($(tr '\n' ' ' <<<"$imports"))"
  fi
done
exit "$status"
