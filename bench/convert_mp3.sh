#!/bin/bash
# Conversion to MP3: CPU seconds per second of audio for a 120 s WAV and a 120 s FLAC source to
# 192 kbit/s CBR, ours (the converter's worker body, bench_convert_mp3) against the lame command
# line (`lame -b 192 --cbr`; the FLAC decoded by ffmpeg into its standard input, as lame reads
# no FLAC) and ffmpeg's libmp3lame (`-c:a libmp3lame -b:a 192k`), on the same files in the same
# run. Each figure is the best of RUNS runs (user + system time of every process involved).
#
# Usage: bench/convert_mp3.sh
# Env: BUILD (release build folder, default build/bench), RUNS (3), SECONDS_OF_AUDIO (120).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
RUNS=${RUNS:-3}
LEN=${SECONDS_OF_AUDIO:-120}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for tool in ffmpeg lame; do
  command -v "$tool" >/dev/null || { echo "convert_mp3: $tool is missing (scripts/setup)" >&2; exit 1; }
done

# Ours, optimised and without sanitizers.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_convert_mp3 >/dev/null || exit 1
OURS=$BUILD/bench/bench_convert_mp3

# Music-like sources: a chord over pink noise, stereo 44.1 kHz 16-bit.
ffmpeg -v error -f lavfi -i "sine=frequency=220:duration=$LEN" \
  -f lavfi -i "sine=frequency=277:duration=$LEN" \
  -f lavfi -i "anoisesrc=color=pink:amplitude=0.15:duration=$LEN" \
  -filter_complex "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo" \
  -ar 44100 -c:a pcm_s16le -y "$WORK/src.wav" || exit 1
ffmpeg -v error -i "$WORK/src.wav" -c:a flac -y "$WORK/src.flac" || exit 1

# CPU seconds (user + system of the command and of every process it waited for) of one run.
cpu() {
  local TIMEFORMAT='%3U %3S' t
  t=$({ time ( "$@" >/dev/null 2>"$WORK/err" ); } 2>&1) || true
  if [ ! -s "$WORK/err" ] && [ -n "$t" ]; then
    echo "$t" | awk '{printf "%.3f", $1 + $2}'
  else
    echo "convert_mp3: failed: $* ($(cat "$WORK/err"))" >&2
    return 1
  fi
}
best() {
  local b="" t
  for _ in $(seq 1 "$RUNS"); do
    t=$(cpu "$@") || exit 1
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN{exit !(t < b)}'; then b=$t; fi
  done
  echo "$b"
}
per_second() { awk -v s="$1" -v n="$LEN" 'BEGIN{printf "%.5f", s / n}'; }

lame_wav() { lame --quiet -b 192 --cbr "$WORK/src.wav" "$WORK/lame.mp3"; }
lame_flac() {
  ffmpeg -v error -i "$WORK/src.flac" -f wav - | lame --quiet -b 192 --cbr - "$WORK/lame.mp3"
}
ffmpeg_enc() { ffmpeg -v error -i "$1" -c:a libmp3lame -b:a 192k -y "$WORK/ffmpeg.mp3"; }

declare -A ours lamep ffm
for kind in wav flac; do
  ours[$kind]=$(per_second "$(best "$OURS" "$WORK/src.$kind" "$WORK/ours.mp3" 192)") || exit 1
  lamep[$kind]=$(per_second "$(best lame_$kind)") || exit 1
  ffm[$kind]=$(per_second "$(best ffmpeg_enc "$WORK/src.$kind")") || exit 1
done

echo "CPU seconds per second of audio ($LEN s sources, 192 kbit/s CBR, best of $RUNS runs)"
printf '%-6s %10s %10s %10s %12s\n' source ours lame ffmpeg "ours x-rt"
for kind in wav flac; do
  printf '%-6s %10s %10s %10s %12s\n' "$kind" "${ours[$kind]}" "${lamep[$kind]}" "${ffm[$kind]}" \
    "$(awk -v s="${ours[$kind]}" 'BEGIN{printf "%.0fx", 1 / s}')"
done
for kind in wav flac; do
  echo "RESULT convert_${kind}_192k_vs_ffmpeg ours=${ours[$kind]} peer=${ffm[$kind]} ratio=$(awk -v a="${ours[$kind]}" -v b="${ffm[$kind]}" 'BEGIN{printf "%.3f", a / b}')"
done
for kind in wav flac; do
  echo "RESULT convert_${kind}_192k ours=${ours[$kind]} peer=${lamep[$kind]} ratio=$(awk -v a="${ours[$kind]}" -v b="${lamep[$kind]}" 'BEGIN{printf "%.3f", a / b}')"
done
