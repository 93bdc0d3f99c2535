#!/usr/bin/env bash
# The README's section for test engineers (or the section of another page given as the third
# argument) shows the station program's output: every "$ quentar ..." line of its examples is run
# again (in the source folder, on a virtual clock) and what it writes on standard output must be the
# lines that follow it there.
set -euo pipefail
readme=${1:?usage: readme_transcript.sh README.md quentar}
tool=${2:?usage: readme_transcript.sh README.md quentar}
heading=${3:-'## For test engineers'}
readme=$(realpath "$readme")
# Paths in the examples are from the source folder, the one with the README.
cd "$(dirname "$readme")"
while [ ! -f README.md ] && [ "$PWD" != / ]; do cd ..; done
export QUENTAR_SIM_CLOCK=virtual
unset QUENTAR_SIM_SCENARIO

failed=0 ran=0 command='' expected=''
compare() {
  [ -n "$command" ] || return 0
  local actual
  actual=$(eval "\"$tool\" ${command#quentar }" 2>/dev/null || true)
  ran=$((ran + 1))
  if [ "$actual" != "$expected" ]; then
    failed=1
    echo "$readme: \$ $command: expected" >&2
    printf '%s\n' "$expected" >&2
    echo "got" >&2
    printf '%s\n' "$actual" >&2
  fi
  command='' expected=''
}

section=0 block=0
while IFS= read -r line; do
  case "$line" in
    "$heading"*) section=1; continue ;;
    '## '*) section=0 ;;
  esac
  [ "$section" = 1 ] || continue
  if [ "${line:0:3}" = '```' ]; then
    compare
    block=$((1 - block))
  elif [ "$block" = 1 ] && [ "${line:0:10}" = '$ quentar ' ]; then
    compare
    command=${line:2}
  elif [ "$block" = 1 ] && [ -n "$command" ]; then
    expected+="${expected:+$'\n'}$line"
  fi
done <"$readme"

[ "$ran" -gt 0 ] || { echo "$readme: no \$ quentar lines under $heading" >&2; exit 1; }
[ "$failed" = 0 ] && echo "$readme: the station program prints what $heading shows"
exit "$failed"
