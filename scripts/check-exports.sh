#!/usr/bin/env bash
# Fails unless the DLL's export table holds exactly the six names with their fixed ordinals: those
# of QUENTAR.dll, or with the x64 decorations those of QUENTAR64.dll.
set -euo pipefail
dll=${1:?usage: check-exports.sh QUENTAR.dll|QUENTAR64.dll}

# The class members carry the decorations of each architecture; the functions and the variable do not.
if [ "$(basename "$dll")" = QUENTAR64.dll ]; then
  objdump=x86_64-w64-mingw32-objdump
  members='1 ??0CQUENTAR@@QEAA@XZ
2 ??4CQUENTAR@@QEAAAEAV0@AEBV0@@Z'
else
  objdump=i686-w64-mingw32-objdump
  members='1 ??0CQUENTAR@@QAE@XZ
2 ??4CQUENTAR@@QAEAAV0@ABV0@@Z'
fi
expected="$members
3 GetAntRSSI
4 Wlan_Connect
5 Wlan_Disconnect
6 ?nQUENTAR@@3HA"

dump=$("$objdump" -p "$dll")
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p' <<<"$dump")
# Rows of the name table: "[   i] name", i counted from zero; ordinal = base + i.
actual=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)$/\1 \2/p' |
  while read -r index name; do echo "$((base + index)) $name"; done | sort -n)
count=$(sed -n 's/^[[:space:]]*Export Address Table[[:space:]]*\([0-9a-fA-F]*\)$/\1/p' <<<"$dump" | head -n1)

if [ "$actual" != "$expected" ] || [ "$((16#${count:-0}))" -ne 6 ]; then
  echo "export table of $dll: expected" >&2
  echo "$expected" >&2
  echo "got (address table entries: ${count:-none})" >&2
  echo "$actual" >&2
  exit 1
fi
echo "exports of $dll: the six names and ordinals"
