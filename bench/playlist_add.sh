#!/bin/bash
# Playlist benchmark: 10,000 tagged MP3 files added through AddFile against a bare TagLib loop
# over the same files in the same run, and the sort and the random order of those entries.
# Ends with RESULT playlist_add_10k (seconds of processor time, ours and the bare loop's) and
# RESULT playlist_sort_10k (ms until the table holds the new order).
#
# Usage: bench/playlist_add.sh
# Env: BUILD (release build folder, default build/bench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_playlist_add >/dev/null || exit 1
echo "machine $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/bench_playlist_add"
