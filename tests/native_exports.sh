#!/usr/bin/env bash
# Fails unless libquentar.so defines for its hosts exactly the three functions, the two members of
# CQUENTAR and the variable nQUENTAR, and nothing else.
set -euo pipefail
lib=${1:?usage: native_exports.sh libquentar.so}

expected='GetAntRSSI T
Wlan_Connect T
Wlan_Disconnect T
_ZN8CQUENTARC1Ev T
_ZN8CQUENTARaSERKS_ T
nQUENTAR D'

actual=$(nm -D --defined-only "$lib" | awk '{ print $3, $2 }' | LC_ALL=C sort)

if [ "$actual" != "$expected" ]; then
  echo "dynamic symbols of $lib: expected" >&2
  echo "$expected" >&2
  echo "got" >&2
  echo "$actual" >&2
  exit 1
fi
echo "exports of $lib: the three functions, the two members and the variable"
