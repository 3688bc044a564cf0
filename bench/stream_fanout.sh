#!/bin/bash
# Stream fan-out benchmark: N loopback listeners at 128 kbit/s for a fixed window against our
# stream server (MMSH play requests), then the same load against Icecast 2 in the same run, and
# one table of both: server CPU (% of one core), resident memory, the share of listeners that
# got at least 95% of the rate, and the time to admit them all.
#
# Usage: bench/stream_fanout.sh ["100 1000 5000 10000"] [window_s]
# Env: BUILD (release build folder, default build/bench), LOADGEN (../shared/tools/loadgen),
#      PORT (our port, 18620), THREADS (httpfan threads, 4), RATE (new connections/s, 1000),
#      INFLIGHT (requests without an answer yet, 256), CTIMEOUT (connect-phase bound, 120 s),
#      SKIP_ICECAST=1 to measure only ours.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
NS=${1:-"100 1000 5000 10000"}
WIN=${2:-20}
BUILD=${BUILD:-$ROOT/build/bench}
LOADGEN=${LOADGEN:-$ROOT/../shared/tools/loadgen}
PORT=${PORT:-18620}
THREADS=${THREADS:-4}
export RATE=${RATE:-1000} INFLIGHT=${INFLIGHT:-256} CTIMEOUT=${CTIMEOUT:-120}
WORK=${WORK:-$ROOT/build/fanout}
export WORK
mkdir -p "$WORK"

# 10,000 sockets in each process (the load client, the server) and then some.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
ulimit -n 65536 2>/dev/null || true
if [ "$(ulimit -n)" -lt 10500 ]; then
  echo "stream_fanout: open-file limit $(ulimit -n) is too low for 10,000 clients" >&2
  exit 1
fi

# The load client, built outside shared/ (read-only in CI).
"$LOADGEN/build.sh" "$ROOT/build/loadgen" >/dev/null || exit 1
HTTPFAN=$ROOT/build/loadgen/httpfan
ln -sf "$HTTPFAN" "$WORK/httpfan"   # where icecast_fanout.sh looks for it

# Our server, optimised and without sanitizers.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_stream_fanout >/dev/null || exit 1

OURS=$WORK/ours
: > "$OURS.txt"
"$BUILD/bench/bench_stream_fanout" --port "$PORT" > "$WORK/server.out" 2> "$WORK/server.err" &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null' EXIT
for _ in $(seq 1 600); do   # ffmpeg makes the stream first: bounded wait for "ready"
  grep -q '^ready' "$WORK/server.out" 2>/dev/null && break
  kill -0 "$SERVER" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^ready' "$WORK/server.out"; then
  echo "stream_fanout: our server did not start" >&2
  cat "$WORK/server.err" >&2
  exit 1
fi
sleep 5   # a few seconds of stream in the ring, as a running station has
echo "our server pid $SERVER on port $PORT, nproc $(nproc)"
for N in $NS; do
  echo "=== ours N=$N"
  "$HTTPFAN" -p "$PORT" -u / -n "$N" -t "$THREADS" -w "$WIN" -W 5 -c "$CTIMEOUT" -r "$RATE" \
    -i "$INFLIGHT" -b 17300 -A "NSPlayer/4.1.0.3856" -x "Pragma: xPlayStrm=1" -P "$SERVER" \
    -o "$WORK/ours_$N.csv" | tee -a "$OURS.txt"
  sleep 3   # let the server see every close before the next round
done
kill "$SERVER"
wait "$SERVER" 2>/dev/null
trap - EXIT
cat "$WORK/server.out"

ICE=$WORK/icecast
: > "$ICE.txt"
if [ "${SKIP_ICECAST:-0}" != 1 ]; then
  if ! command -v icecast2 >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends icecast2 >/dev/null
  fi
  # Icecast's source: a 128 kbit/s MP3 of the same length as its script expects.
  [ -s "$WORK/in128.mp3" ] || ffmpeg -nostdin -loglevel error -f lavfi \
    -i "sine=frequency=440:duration=120" -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k -y "$WORK/in128.mp3"
  "$LOADGEN/icecast_fanout.sh" "$NS" "$WIN" "$THREADS" | tee "$ICE.txt"
fi

# One row per N: the figures httpfan printed for each server.
table() {  # file -> "N cpu% rss_MB ok95% admitted admit_s" per run
  awk '
    /^N=/ { for (i = 1; i <= NF; i++) { split($i, kv, "=")
              if (kv[1] == "N") n = kv[2]; if (kv[1] == "connect_s") c = kv[2]
              if (kv[1] == "streaming_at_connect") a = kv[2] } }
    /^expected_Bps=/ { for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "frac_ok95") f = kv[2] } }
    /^pid0=/ { for (i = 1; i <= NF; i++) { split($i, kv, "=")
                 if (kv[1] == "cpu_pct") u = kv[2]; if (kv[1] == "rss_max_kB") r = kv[2] }
               printf "%s %s %.1f %.1f %s %s\n", n, u, r / 1024, f * 100, a, c }' "$1"
}
table "$OURS.txt" > "$WORK/ours.rows"
table "$ICE.txt" > "$WORK/icecast.rows"
echo
echo "CPU: % of one core over the window; >=95%: share of listeners that got 95% of the rate;"
echo "admitted: listeners streaming when the connect phase ended; admit: its length (bound ${CTIMEOUT} s)"
printf "%-6s| %-44s| %-44s\n" "" "ours (MMSH, wmav2 128k)" "Icecast 2 (HTTP, mp3 128k)"
printf "%-6s|%7s %7s %7s %9s %9s |%7s %7s %7s %9s %9s\n" N "CPU %" "RSS MB" ">=95%" admitted \
  "admit s" "CPU %" "RSS MB" ">=95%" admitted "admit s"
for N in $NS; do
  o=$(awk -v n="$N" '$1 == n { print $2, $3, $4, $5, $6 }' "$WORK/ours.rows")
  i=$(awk -v n="$N" '$1 == n { print $2, $3, $4, $5, $6 }' "$WORK/icecast.rows")
  # shellcheck disable=SC2086
  printf "%-6s|%7s %7s %7s %9s %9s |%7s %7s %7s %9s %9s\n" "$N" ${o:-- - - - -} ${i:-- - - - -}
done
