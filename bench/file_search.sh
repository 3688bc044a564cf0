#!/bin/bash
# File search benchmark: a tree of 100,000 files with 10,000 matches (make_tree.py); the search
# with "Не читать ID3 теги" on against `find ROOT -iname '*.mp3'`, the longest pause of the
# main event loop meanwhile, and the search with tags read against a bare TagLib loop over the
# same matches (wall time and processor time), all in one run. Ends with the RESULT lines.
#
# Usage: bench/file_search.sh
# Env: BUILD (release build folder, default build/bench), LOADGEN (../shared/tools/loadgen),
#      WORK (where the tree is made, default build/searchbench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
LOADGEN=${LOADGEN:-$ROOT/../shared/tools/loadgen}
[ -f "$LOADGEN/make_tree.py" ] || LOADGEN=$ROOT/../../shared/tools/loadgen
WORK=${WORK:-$ROOT/build/searchbench}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_file_search >/dev/null || exit 1

# A fresh tree each run: the benchmark writes tags into its matches.
rm -rf "$WORK/tree"
mkdir -p "$WORK/tree"
python3 "$LOADGEN/make_tree.py" "$WORK/tree" || exit 1
"$BUILD/bench/bench_file_search" "$WORK/tree"
status=$?
rm -rf "$WORK/tree"
exit $status
