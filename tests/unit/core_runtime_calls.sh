#!/usr/bin/env bash
# Fails when an object of the library's core calls the C runtime's output or free-store functions
# itself: text and memory must go through the platform's operations, or the simulated machine
# would neither see the text nor account for the memory.
# Usage: core_runtime_calls.sh OBJECT...
#        core_runtime_calls.sh --expect NAME,NAME,... OBJECT...   (proves the check on a fixture:
#        passes only when exactly these names are found)
set -euo pipefail
nm=${NM:-nm}

expect=
if [ "${1:-}" = "--expect" ]; then
  expect=${2:?usage: core_runtime_calls.sh --expect NAME,... OBJECT...}
  shift 2
fi
# CTest hands a target's objects over as one list separated by semicolons.
objects=()
for argument in "$@"; do
  IFS=';' read -r -a listed <<< "$argument"
  objects+=("${listed[@]}")
done
[ "${#objects[@]}" -gt 0 ] || { echo "core_runtime_calls: no objects given" >&2; exit 2; }

# Undefined references, demangled, with the argument list dropped ("operator new(unsigned long)"
# becomes "operator new") and fortified printing named as the call written ("__printf_chk" as
# "printf").
forbidden='^(printf|vprintf|fprintf|vfprintf|dprintf|vdprintf|puts|fputs|putchar|putc|fputc|fwrite|perror'
forbidden+='|[a-z_]+_unlocked|stdout|stderr|std::cout|std::cerr|std::clog'
forbidden+='|malloc|calloc|realloc|reallocarray|free|aligned_alloc|posix_memalign|memalign|valloc|pvalloc'
forbidden+='|strdup|strndup|__strdup|operator new|operator new\[\]|operator delete|operator delete\[\])$'

found=
for object in "${objects[@]}"; do
  symbols=$("$nm" --undefined-only --demangle "$object")
  while IFS= read -r name; do
    found+="$name ($(basename "$object"))"$'\n'
  done < <(printf '%s\n' "$symbols" | awk '{ $1 = ""; sub(/^ /, ""); print }' |
           sed -E -e 's/\(.*//' -e 's/@.*//' -e 's/^__(v?f?printf)_chk$/\1/' | grep -E "$forbidden" || true)
done
found=${found%$'\n'}

if [ -n "$expect" ]; then
  names=$(printf '%s\n' "$found" | sed 's/ (.*//' | LC_ALL=C sort -u | paste -sd, -)
  wanted=$(printf '%s\n' "${expect//,/$'\n'}" | LC_ALL=C sort -u | paste -sd, -)
  if [ "$names" != "$wanted" ]; then
    echo "runtime calls found: expected $wanted, got $names" >&2
    exit 1
  fi
  echo "runtime calls found: $names"
  exit 0
fi

if [ -n "$found" ]; then
  echo "the core calls the C runtime's output or free store directly, not through the platform:" >&2
  echo "$found" >&2
  exit 1
fi
echo "core objects (${#objects[@]}): no direct call of the C runtime's output or free store"
