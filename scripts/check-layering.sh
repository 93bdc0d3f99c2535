#!/usr/bin/env bash
# Includes run only downward: each project header is included by its path from the top of the tree,
# and a folder includes only from its own level or a lower one:
#   include < src < sim < bridge < station < tests/cases, tests/support < bench, the other tests
# Usage: check-layering.sh [top]   exits 1 and names each include that runs upward or sideways.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

rank() {
  case "$1" in
    include/*) echo 0 ;;
    src/*) echo 1 ;;
    sim/*) echo 2 ;;
    bridge/*) echo 3 ;;
    station/*) echo 4 ;;
    tests/cases/* | tests/support/*) echo 5 ;;
    bench/* | tests/*) echo 6 ;;
    *) echo 9 ;;
  esac
}

status=0
while IFS= read -r file; do
  own=$(rank "$file")
  while IFS= read -r header; do
    case "$header" in
      # The public header and those the build writes, found by their names.
      quentar.h | quentar_version.h | quentar_exports.h) continue ;;
    esac
    if [ ! -f "$header" ]; then
      echo "$file: \"$header\" is not a path from the top of the tree" >&2
      status=1
      continue
    fi
    theirs=$(rank "$header")
    if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq 6 ] && [ "${file%%/*}" != "${header%%/*}" ]; }; then
      echo "$file: includes \"$header\", which is above it" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find include src sim bridge station tests bench -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \
  -o -name '*.hpp' -o -name '*.in' -o -name '*.S' \) -not -path '*/corpus/*' | LC_ALL=C sort)
[ "$status" -eq 0 ] && echo "includes run downward"
exit "$status"
