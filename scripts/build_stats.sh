#!/usr/bin/env bash
# Measures the build from nothing: a fresh clone of HEAD, an empty compiler
# cache, then (optionally) the tests and a second clone built against the
# cache the first one filled.
#
#   scripts/build_stats.sh [-j JOBS] [--cpus LIST] [--test] [--second-clone]
#                          [--target TARGET] [--keep]
#
#   -j JOBS          parallel jobs (default: the number of CPUs allowed)
#   --cpus LIST      run everything under `taskset -c LIST` (e.g. 0,1)
#   --test           time `make test` (build and every test) instead of the build alone
#   --second-clone   build a second clone in another folder and print its cache hits
#   --target TARGET  build only this target (default: everything)
#   --keep           keep the clones (printed at the end)
#
# Prints the wall and CPU time (user + system of every compiler and linker
# process), the size of the build folder, the ten slowest translation units
# with their preprocessed size, the ten slowest test programs (compiling and
# linking), each figure per 1,000 lines of src/ and tests/, and the
# compiler-cache hit rate of the second clone.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=""
cpus=""
run_tests=0
second=0
target=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --test) run_tests=1; shift ;;
    --second-clone) second=1; shift ;;
    --target) target=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
if [ -z "$jobs" ]; then jobs=$("${pin[@]}" nproc); fi

work=$(mktemp -d /tmp/kelzo-build-stats.XXXXXX)
if [ $keep -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"
ccache -M 20G >/dev/null 2>&1 || true

# Both clones build the commit that was HEAD when the measurement began.
commit=$(git -C "$repo" rev-parse HEAD)
clone() { git clone -q --no-hardlinks "$repo" "$1"; git -C "$1" checkout -q "$commit"; }

# Runs "$@" in folder $1 and prints "wall user system" in seconds.
timed() {
  local dir=$1; shift
  local out="$work/time.$$"
  # A run that fails still reports its time: a failing test must not hide
  # how long the build took.
  (cd "$dir" && "${pin[@]}" /usr/bin/time -f '%e %U %S' -o "$out" "$@") >"$work/log.$$" 2>&1 || {
    tail -40 "$work/log.$$" >&2; echo "failed: $*" >&2; }
  tail -1 "$out"
}

build_cmd() {
  if [ $run_tests -eq 1 ]; then
    echo make test JOBS="$jobs"
  elif [ -n "$target" ]; then
    echo make configure JOBS="$jobs" '&&' cmake --build build -j "$jobs" --target "$target"
  else
    echo make build JOBS="$jobs"
  fi
}

report_time() {
  local label=$1 t=$2
  read -r wall user sys <<<"$t"
  awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {
    printf "%-28s wall %6.1f min   cpu %6.1f min (user %.1f, system %.1f)\n", l, w/60, (u+s)/60, u/60, s/60 }'
}

what=$( [ $run_tests -eq 1 ] && echo "make test" || echo "build" )
echo "== $(git -C "$repo" log -1 --format='%h %s' "$commit")"
echo "== jobs $jobs${cpus:+, cpus $cpus}, cache $CCACHE_DIR"

clone "$work/one"
t1=$(timed "$work/one" bash -c "$(build_cmd)")
report_time "first clone, $what" "$t1"

b="$work/one/build"
lines=$(cd "$work/one" && find src tests -name '*.cpp' -o -name '*.h' | xargs cat | wc -l)
kib=$(du -sk "$b" | cut -f1)
tests_kib=$(du -sk "$b/tests" | cut -f1)
read -r wall user sys <<<"$t1"
awk -v l="$lines" -v k="$kib" -v tk="$tests_kib" -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {
  printf "build folder: %.2f GB (tests/ %.2f GB); lines of src/ and tests/: %d\n", k/1048576, tk/1048576, l
  printf "per 1,000 lines: wall %.3f min, cpu %.3f min, build folder %.1f MB\n", w/60/(l/1000), (u+s)/60/(l/1000), k/1024/(l/1000) }'
tus=$(awk '!/^#/ && $4 ~ /\.o$/' "$b/.ninja_log" | wc -l)
echo "translation units: $tus"
# The reports below cut sorted lists short with head, which leaves sort
# writing into a closed pipe: that is not a failure of the measurement.
set +o pipefail
echo "slowest translation units (seconds of wall time, preprocessed KiB):"
awk '!/^#/ && $4 ~ /\.o$/ { printf "%d %s\n", $2 - $1, $4 }' "$b/.ninja_log" | sort -rn | head -10 |
while read -r ms obj; do
  cmd=$(python3 - "$b/compile_commands.json" "$obj" <<'PY'
import json, sys, shlex
db, obj = sys.argv[1], sys.argv[2]
for e in json.load(open(db)):
    if e.get("output", "").endswith(obj) or (" -o " + obj + " ") in e["command"]:
        args = shlex.split(e["command"])
        out = []
        skip = False
        for a in args:
            if skip: skip = False; continue
            if a == "-o": skip = True; continue
            if a in ("-c",) or a.startswith("-MD") or a.startswith("-MF") or a.startswith("-MT"): 
                if a in ("-MF", "-MT"): skip = True
                continue
            out.append(a)
        # drop the compiler launcher
        if out and out[0].endswith("ccache"): out = out[1:]
        print(e["directory"]); print(shlex.join(out + ["-E", "-o", "-"]))
        break
PY
)
  dir=$(sed -n 1p <<<"$cmd"); line=$(sed -n 2p <<<"$cmd")
  size=$( (cd "$dir" && bash -c "$line" 2>/dev/null | wc -c) || echo 0)
  printf "  %6.1f s  %7d KiB  %s\n" "$(awk -v m="$ms" 'BEGIN{print m/1000}')" $((size / 1024)) "$obj"
done

# A test program's cost is its translation units and its link (a folder's
# program tests_<folder>, or a test with its own main tst_<name>); the precompiled
# header it shares with its group is counted once, with the group.
echo "slowest test programs (seconds of wall time compiling and linking):"
awk '!/^#/ { out[$4] = ($2 - $1) }
     END { for (o in out) {
             if (match(o, /tests\/CMakeFiles\/(tst|tests)_[A-Za-z0-9_]+\.dir\//)) {
               n = substr(o, RSTART + 17, RLENGTH - 22); t[n] += out[o] }
             else if (match(o, /(^|\/)(tst|tests)_[A-Za-z0-9_]+$/)) {
               n = substr(o, RSTART); sub(/^\//, "", n); t[n] += out[o] } }
           for (n in t) printf "%d %s\n", t[n], n }' "$b/.ninja_log" | sort -rn | head -10 |
  awk '{ printf "  %6.1f s  %s\n", $1 / 1000, $2 }'
awk '!/^#/ { out[$4] = ($2 - $1) }
     END { for (o in out) if (o ~ /(^|\/)(tst|tests)_[A-Za-z0-9_]+$/ || o ~ /tests\/CMakeFiles\/(tst|tests)_/) { s += out[o] }
           printf "all test programs: %.1f min of job time\n", s / 60000 }' "$b/.ninja_log"

if [ $second -eq 1 ]; then
  clone "$work/two"
  ccache -z >/dev/null
  t2=$(timed "$work/two" bash -c "$(build_cmd)")
  report_time "second clone, $what" "$t2"
  ccache --print-stats | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
    $1 == "cache_miss" { miss += $2 }
    END { total = hit + miss; printf "second clone cache hits: %d of %d (%.1f %%)\n", hit, total, total ? 100 * hit / total : 0 }'
fi

if [ $keep -eq 1 ]; then echo "kept: $work"; fi
