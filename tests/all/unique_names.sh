#!/usr/bin/env bash
# Fails when two tests of the whole test command share a name: CTest would apply the properties of
# one to both, and a failure would not say which build it came from.
# Usage: unique_names.sh build/all
set -euo pipefail
twice=$(ctest --test-dir "${1:?usage: unique_names.sh build/all}" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | uniq -d)
if [ -n "$twice" ]; then
  echo "test names used by more than one test (give the build folder a QUENTAR_TEST_PREFIX):" >&2
  echo "$twice" >&2
  exit 1
fi
echo "every test name is used once"
