#!/usr/bin/env bash
# Builds the libraries and the program without compile batches, so a file
# that leans on an include of another file of its batch fails here instead of
# compiling by luck. CI runs the quicker `make check`, which compiles each
# batched source alone for its syntax only; this is the full build, by hand.
# Usage: scripts/check_unbatched.sh [build folder] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-unbatched}
jobs=${2:-$(nproc)}
export CCACHE_BASEDIR=$PWD
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELZO_UNITY=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target kelzo_core kelzo_ui kelzo_control
