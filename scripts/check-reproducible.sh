#!/usr/bin/env bash
# Builds the release a second time from a copy of this tree in another folder and compares it,
# byte for byte, with the one in dist/ (run scripts/release.sh first).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f dist/SHA256SUMS ] || { echo "check-reproducible: dist/SHA256SUMS is missing: run scripts/release.sh" >&2; exit 1; }

copy=$(mktemp -d /tmp/quentar-release.XXXXXX)
trap 'rm -rf "$copy"' EXIT
# The files of the tree as they stand (not the ignored ones); the copy has no history, so the commit's time goes with it.
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$copy"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
bash "$copy/scripts/release.sh" "$copy/dist" >/dev/null
if ! diff dist/SHA256SUMS "$copy/dist/SHA256SUMS"; then
  echo "check-reproducible: a second build in $copy gave other archives (above: this tree's, then the copy's)" >&2
  exit 1
fi
echo "release reproducible: a second build in another folder gave the same archives"
