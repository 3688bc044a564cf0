#!/bin/bash
# Playlist load benchmark: a playlist.txt of 20,000 generated tagged MP3 files loaded with a
# table view showing the playlist (offscreen), against a bare TagLib loop over the same files
# in the same run. Ends with RESULT playlist_load_20k (seconds of processor time, ours and the
# bare loop's).
#
# Usage: bench/playlist_load.sh
# Env: BUILD (release build folder, default build/bench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_playlist_load >/dev/null || exit 1
echo "machine $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/bench_playlist_load"
