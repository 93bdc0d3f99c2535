#!/usr/bin/env bash
# Fails unless the DLL's export table holds exactly the names with their fixed ordinals of the
# export table (src/module/exports.txt): its x86 names for QUENTAR.dll, its x64 names for the bridge
# QUENTAR64.dll.
set -euo pipefail
dll=${1:?usage: check-exports.sh QUENTAR.dll|QUENTAR64.dll [exports.txt]}
table=${2:-$(dirname "$0")/../src/module/exports.txt}

if [ "$(basename "$dll")" = QUENTAR64.dll ]; then
  objdump=x86_64-w64-mingw32-objdump
  column=5
else
  objdump=i686-w64-mingw32-objdump
  column=2
fi
expected=$(grep -v '^#' "$table" | awk -v column="$column" '{ print $1, $column }' | sort -n)
rows=$(grep -vc '^#' "$table")

dump=$("$objdump" -p "$dll")
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p' <<<"$dump")
# Rows of the name table: "[   i] name", i counted from zero; ordinal = base + i.
actual=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)$/\1 \2/p' |
  while read -r index name; do echo "$((base + index)) $name"; done | sort -n)
count=$(sed -n 's/^[[:space:]]*Export Address Table[[:space:]]*\([0-9a-fA-F]*\)$/\1/p' <<<"$dump" | head -n1)

if [ "$actual" != "$expected" ] || [ "$((16#${count:-0}))" -ne "$rows" ]; then
  echo "export table of $dll: expected ($rows address table entries)" >&2
  echo "$expected" >&2
  echo "got (address table entries: ${count:-none})" >&2
  echo "$actual" >&2
  exit 1
fi
echo "exports of $dll: the $rows names and ordinals"
