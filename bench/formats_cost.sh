#!/bin/bash
# Encoder cost of the radio port's other formats: each of the station's encodings (Ogg Opus
# 64 kbit/s, AAC-LC 96 kbit/s, MP3 64 kbit/s) fed the same decoded mix as fast as it takes it,
# its encoder thread's CPU time, against ffmpeg encoding the same format at the same bitrate
# from the same file (its decoding of the file alone taken off), least CPU time of five
# alternating runs each. Ends with one RESULT line per format:
#   RESULT encoder_opus64    ours=<CPU s per audio s> peer=<ffmpeg's> ratio=<ours/peer>
#   RESULT encoder_aac96     ...
#   RESULT encoder_mp3low64  ...
#
# Usage: bench/formats_cost.sh [seconds of audio, default 120]
# Env: BUILD (release build folder, default build/bench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

command -v ffmpeg >/dev/null || { echo "formats_cost: ffmpeg is missing (scripts/setup)" >&2; exit 1; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF -DTW_BENCH=ON \
  >/dev/null || exit 1
cmake --build "$BUILD" --target bench_formats_cost >/dev/null || exit 1
echo "machine $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/bench_formats_cost" "${1:-120}"
