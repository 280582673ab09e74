#!/usr/bin/env bash
# scripts/check_fuzz_links.sh [build]
#
# Links every fuzz target, uninstrumented, against the objects of exactly the
# files that fuzz/parser_sources.cmake lists, as the clang fuzz build links
# it (the fuzz_link_check target of fuzz/CMakeLists.txt), in a normal build
# folder whose libraries are built. A target that calls code of a file the
# list leaves out fails here with the symbol it misses.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if cmake --build "$build" --target fuzz_link_check -j "${JOBS:-$(nproc)}" -- -k 0 > "$log" 2>&1; then
  echo "Every fuzz target links against the files of fuzz/parser_sources.cmake."
  exit 0
fi
# ninja names each program that failed, the linker each symbol it missed.
found=$(awk '
  /^FAILED: / { target = $2; sub(/^.*\//, "", target); sub(/_link$/, "", target); next }
  target != "" && /undefined (symbol|reference to)/ {
    symbol = $0
    sub(/^.*undefined symbol: /, "", symbol)
    sub(/^.*undefined reference to [`'"'"']/, "", symbol)
    sub(/'"'"'$/, "", symbol)
    if (!seen[target ": " symbol]++)
      print "  " target ": undefined symbol: " symbol
  }' "$log")
if [ -z "$found" ]; then
  tail -n 40 "$log"
  echo "The fuzz link check failed before linking (above)." >&2
  exit 1
fi
echo "These fuzz targets no longer link against the files of fuzz/parser_sources.cmake:" >&2
echo "$found" >&2
echo "Add the files that define these symbols to the list: fuzz/list_sources.py (the README's Fuzzing section)." >&2
exit 1
