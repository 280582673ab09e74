#!/usr/bin/env bash
# scripts/fuzz.sh <target> <seconds> [libFuzzer options...]
#
# Configures (once) and builds the clang fuzz folder, then runs one target
# for the given time, starting from its stored corpus. The folder builds the
# files of src/ the targets call (fuzz/parser_sources.cmake) into one
# instrumented library, and the target links what it reaches of it. A
# finding of either sanitizer stops the run and its input is saved as
# crash-* beside the run's new inputs; copy it into fuzz/corpus/<target>/
# once it is mended.
#
# FUZZ_BUILD    the fuzz build folder (build-fuzz)
# FUZZ_WORK     where new inputs and findings go (<build>/fuzz-runs/<target>)
# JOBS          parallel compile jobs (all cores)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <target> <seconds> [libFuzzer options...]" >&2
  echo "targets: $(cd "$(dirname "$0")/../fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1#fuzz_}
seconds=$2
shift 2
if [ ! -f "$root/fuzz/fuzz_$name.cpp" ]; then
  echo "No fuzz target fuzz/fuzz_$name.cpp" >&2
  exit 2
fi
for tool in clang++ ld.lld; do
  if ! command -v "$tool" > /dev/null; then
    echo "The fuzz build needs $tool: apt-get install clang lld" >&2
    exit 2
  fi
done
build=${FUZZ_BUILD:-$root/build-fuzz}
work=${FUZZ_WORK:-$build/fuzz-runs/$name}

export CCACHE_BASEDIR=$root
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DKELZO_FUZZ=ON
fi
cmake --build "$build" --target "fuzz_$name" -j "${JOBS:-$(nproc)}"

mkdir -p "$work/inputs"
# Undefined behaviour halts like a memory error, so libFuzzer saves the input.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:abort_on_error=1
export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1
export QT_QPA_PLATFORM=offscreen
cd "$work"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$work/" -print_final_stats=1 \
     "$@" "$work/inputs" "$root/fuzz/corpus/$name"
