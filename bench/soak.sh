#!/bin/bash
# Soak: a headless station plays a playlist with one corrupt track for a while (10 minutes by
# default) while 500 listeners from their own addresses join and leave, and one host floods
# both listener ports with idle connections and long texts. Every minute the resident memory
# is sampled and the stream is decoded with ffmpeg. Goals: the stream still heard, every
# listener from another address served, resident memory at the end within 20 % of its value
# after the first minute, and playlist.txt whole after the exit. Then the flood phase: idle
# connections on all three ports from 100 loopback addresses for a minute (bench/soak_flood.py),
# the stream decoded again and again meanwhile; goal: heard in every check (soak_on_air_pct 100).
#
# Usage: bench/soak.sh [seconds] [listeners]
# Env: STATION (a built tonwell-station to run, e.g. a release build's; without it the script
#      builds one into BUILD), BUILD (release build folder, default build/bench), PORT (radio
#      port, 19620; the chat and service ports are the next two), FLOOD_SECONDS (the flood
#      phase, 60; 0 leaves it out).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
SECONDS_TOTAL=${1:-600}
LISTENERS=${2:-500}
BUILD=${BUILD:-$ROOT/build/bench}
PORT=${PORT:-19620}
FLOOD_SECONDS=${FLOOD_SECONDS:-60}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tw-soak.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

if [ -n "${STATION:-}" ]; then
  [ -x "$STATION" ] || { echo "STATION=$STATION is not an executable" >&2; exit 1; }
else
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
  cmake --build "$BUILD" --target tonwell-station >/dev/null || exit 1
  STATION=$BUILD/tonwell-station
fi

# Three tone tracks with tags, and one that is no audio at all.
station=$WORK/station
mkdir -p "$station/music"
for n in 1 2 3; do
  ffmpeg -v error -f lavfi -i "sine=frequency=$((300 * n)):duration=20" -ac 2 -ar 44100 \
    -c:a libmp3lame -b:a 128k -metadata artist="Soak $n" -metadata title="Tone $n" \
    "$station/music/tone$n.mp3" || exit 1
done
head -c 200000 /dev/urandom > "$station/music/corrupt.mp3"
printf '%s|0\r\n' "$station/music/tone1.mp3" "$station/music/corrupt.mp3" \
  "$station/music/tone2.mp3" "$station/music/tone3.mp3" > "$station/playlist.txt"
cp "$station/playlist.txt" "$WORK/playlist.before"
printf '[General]\r\nARPlayOnStart=1\r\nRepeateRadio=1\r\n[Radio]\r\nPort=%s\r\n' "$PORT" \
  > "$station/options.ini"

"$STATION" --headless --home "$station" --chat-port $((PORT + 1)) \
  --service-port $((PORT + 2)) > "$WORK/station.out" 2> "$WORK/station.err" &
pid=$!
for _ in $(seq 1 100); do
  ffmpeg -v quiet -i "mmsh://127.0.0.1:$PORT/" -t 1 -f null - 2>/dev/null && break
  sleep 0.2
done
echo "=== soak: station pid $pid, $SECONDS_TOTAL s, $LISTENERS listeners, nproc $(nproc)"

python3 "$HERE/soak_load.py" --pid "$pid" --radio-port "$PORT" --chat-port $((PORT + 1)) \
  --service-port $((PORT + 2)) --seconds "$SECONDS_TOTAL" --listeners "$LISTENERS"
load_rc=$?

if [ "$FLOOD_SECONDS" -gt 0 ]; then
  python3 "$HERE/soak_flood.py" --radio-port "$PORT" --chat-port $((PORT + 1)) \
    --service-port $((PORT + 2)) --seconds "$FLOOD_SECONDS" || load_rc=1
fi

kill -TERM "$pid"
wait "$pid"
echo "station exit status $?"
if cmp -s <(sort "$WORK/playlist.before") <(sort "$station/playlist.txt"); then
  echo "RESULT soak_playlist_whole ours=1"
else
  echo "playlist.txt after the run:"; cat "$station/playlist.txt"
  echo "RESULT soak_playlist_whole ours=0"
fi
grep -c "" "$station/report.txt" 2>/dev/null | sed 's/^/report lines: /'
exit $load_rc
