#!/bin/bash
# Broadcast pipeline cost: the station's pipeline (decode MP3, mix, wmav2 128k, ASF packets,
# unpaced) against ffmpeg doing the same from the same file, each a child process of
# bench_pipeline_cost, least CPU time of five alternating runs each. Ends with its two
# RESULT lines and RESULT pipeline_cost: the CPU time per second of audio without the
# start-up (the one-second run taken off), ours against ffmpeg's.
#
# Usage: bench/pipeline_cost.sh [seconds of audio, default 120]
# Env: BUILD (release build folder, default build/bench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

command -v ffmpeg >/dev/null || { echo "pipeline_cost: ffmpeg is missing (scripts/setup)" >&2; exit 1; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_pipeline_cost >/dev/null || exit 1
echo "machine $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
out=$("$BUILD/bench/bench_pipeline_cost" "${1:-120}") || { echo "$out"; exit 1; }
echo "$out"
echo "$out" | sed -n 's/^RESULT pipeline_cpu_per_audio_s_no_startup /RESULT pipeline_cost /p'
