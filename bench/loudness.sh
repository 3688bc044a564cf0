#!/bin/bash
# Loudness normalisation's cost: the broadcast pipeline with normalisation on against off,
# and the background measure of the tracks against ffmpeg's ebur128 filter, on the same ten
# minutes of generated MP3s. Ends with RESULT mix_gain_cost, RESULT loudness_scan (against
# ffmpeg measuring the loudness alone) and RESULT loudness_scan_true_peak (ffmpeg measuring
# the true peak too, as the station does).
#
# Usage: bench/loudness.sh [seconds of audio in all, default 600]
# Env: BUILD (release build folder, default build/bench), JOBS (build jobs, default 6).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

command -v ffmpeg >/dev/null || { echo "loudness: ffmpeg is missing (scripts/setup)" >&2; exit 1; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" -j "${JOBS:-6}" --target bench_loudness >/dev/null || exit 1
echo "machine $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/bench_loudness" "${1:-600}"
