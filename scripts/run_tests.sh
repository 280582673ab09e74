#!/usr/bin/env bash
# Runs the tests of a build folder with ctest (arguments after the folder go
# to ctest), then lists every test that skipped something, with the reason:
# Qt Test counts a skip as a pass, and so does ctest. With CI=true a skip
# fails the run.
set -uo pipefail
cd "$1" || exit 1
shift
log=Testing/Temporary/LastTest.log
rm -f "$log"
ctest "$@"
rc=$?
[ -f "$log" ] || exit "$rc"
# Each test's output follows its "n/m Testing: name" line; Qt Test writes
# "SKIP   : Class::function() reason" for each skip.
skips=$(awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3; next }
             /^SKIP   : / { sub(/^SKIP   : /, ""); print "  " name ": " $0 }' "$log" | sort)
if [ -n "$skips" ]; then
  echo
  echo "Skipped ($(grep -c . <<<"$skips")):"
  echo "$skips"
  case "${CI:-}" in
    ""|false) ;;
    *) echo "A skipped test fails the run in CI."; [ "$rc" -ne 0 ] || rc=1 ;;
  esac
fi
exit "$rc"
