#!/usr/bin/env bash
# Builds the release a second time from a copy of this tree in another folder and compares it,
# byte for byte, with the one in dist/ (from scripts/release.sh).
# Usage: check-reproducible.sh                 the whole check, in a temporary folder (run
#                                              scripts/release.sh first)
#        check-reproducible.sh build folder    one step: the copy and its release in that folder;
#                                              it needs nothing of dist/, so it can run beside release.sh
#        check-reproducible.sh compare folder  one step: dist/ against the release of that folder
# scripts/test.sh runs the steps as tests, the second build beside the first.
set -euo pipefail
cd "$(dirname "$0")/.."

build_copy() {
  local copy=$1
  rm -rf "$copy"
  mkdir -p "$copy"
  # The files of the tree as they stand (not the ignored ones); the copy has no history, so the commit's time goes with it.
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$copy"
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  bash "$copy/scripts/release.sh" "$copy/dist" >/dev/null
}

compare() {
  local copy=$1
  [ -f dist/SHA256SUMS ] || { echo "check-reproducible: dist/SHA256SUMS is missing: run scripts/release.sh" >&2; exit 1; }
  if ! diff dist/SHA256SUMS "$copy/dist/SHA256SUMS"; then
    echo "check-reproducible: a second build in $copy gave other archives (above: this tree's, then the copy's)" >&2
    exit 1
  fi
  echo "release reproducible: a second build in another folder gave the same archives"
}

case "${1:-}" in
  build) build_copy "$(realpath -m "${2:?usage: check-reproducible.sh build folder}")" ;;
  compare) compare "$(realpath -m "${2:?usage: check-reproducible.sh compare folder}")" ;;
  "")
    [ -f dist/SHA256SUMS ] || { echo "check-reproducible: dist/SHA256SUMS is missing: run scripts/release.sh" >&2; exit 1; }
    copy=$(mktemp -d /tmp/quentar-release.XXXXXX)
    trap 'rm -rf "$copy"' EXIT
    build_copy "$copy"
    compare "$copy"
    ;;
  *) echo "usage: check-reproducible.sh [build folder | compare folder]" >&2; exit 64 ;;
esac
