#!/usr/bin/env bash
# Fails unless libquentar.so defines for its hosts exactly the symbols of the export table
# (src/module/exports.txt), code as code and data as data, and nothing else.
set -euo pipefail
lib=${1:?usage: native_exports.sh libquentar.so [exports.txt]}
table=${2:-$(dirname "$0")/../src/module/exports.txt}

expected=$(grep -v '^#' "$table" | awk '{ print $3, ($4 == "data" ? "D" : "T") }' | LC_ALL=C sort)
actual=$(nm -D --defined-only "$lib" | awk '{ print $3, $2 }' | LC_ALL=C sort)

if [ "$actual" != "$expected" ]; then
  echo "dynamic symbols of $lib: expected" >&2
  echo "$expected" >&2
  echo "got" >&2
  echo "$actual" >&2
  exit 1
fi
echo "exports of $lib: the $(wc -l <<<"$expected") symbols of the export table"
