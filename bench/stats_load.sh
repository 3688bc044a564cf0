#!/bin/bash
# Statistics history benchmark: a generated year of minutes (525,600 listener lines, a play
# every four minutes) read back into the page's charts, the whole year and each of 24 h, 7 d
# and 30 d, against awk's pass over the same lines. Ends with the RESULT lines.
#
# Usage: bench/stats_load.sh
# Env: BUILD (release build folder, default build/bench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_stats_load >/dev/null || exit 1
"$BUILD/bench/bench_stats_load"
