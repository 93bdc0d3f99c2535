#!/usr/bin/env bash
# The station program starts without the PostgreSQL client library, which it loads only when a log
# names a server: a station that logs to a file needs no libpq5, and each check starts in a few
# milliseconds instead of a dozen.
# Usage: starts_without_libpq.sh QUENTAR
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "starts_without_libpq: expected the libraries $1 needs, got none" >&2; exit 1; }
if grep -q '^libpq\.' <<<"$needed"; then
  echo "starts_without_libpq: expected $1 not to need libpq, got: $(tr '\n' ' ' <<<"$needed")" >&2
  exit 1
fi
