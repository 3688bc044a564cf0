#!/bin/bash
# Chat relay benchmark: 1,000 ARCP2 players on our chat port, identified with "#USR"; ten of
# them send "#M" messages at 100 and then 1,000 messages a second in all for a fixed window,
# each relayed to all 1,000 (the sender too). The same load then runs against ngIRCd (one
# channel, the same senders and rates) in the same run. One table of both: deliveries per
# second and their share, latency from send to receipt (p50, p99), and the server's CPU (% of
# one core).
#
# Usage: bench/chat_relay.sh [window_s] ["100 1000"]
# Env: BUILD (release build folder, default build/bench), LOADGEN (../shared/tools/loadgen),
#      PORT (our chat port, 17621), N (players, 1000), SENDERS (10), SKIP_NGIRCD=1 to measure
#      only ours.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
WIN=${1:-20}
RATES=${2:-"100 1000"}
BUILD=${BUILD:-$ROOT/build/bench}
LOADGEN=${LOADGEN:-$ROOT/../shared/tools/loadgen}
PORT=${PORT:-17621}
N=${N:-1000}
SENDERS=${SENDERS:-10}
WORK=${WORK:-$ROOT/build/chatbench}
export WORK
mkdir -p "$WORK"

ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
ulimit -n 20000 2>/dev/null || true
if [ "$(ulimit -n)" -lt $((N + 200)) ]; then
  echo "chat_relay: open-file limit $(ulimit -n) is too low for $N players" >&2
  exit 1
fi

# The load client, built outside shared/ (read-only in CI); ngircd_relay.sh finds it in WORK.
"$LOADGEN/build.sh" "$WORK" >/dev/null || exit 1
CHATLOAD=$WORK/chatload

# Our station, optimised and without sanitizers.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_chat_relay >/dev/null || exit 1

# Same load options for both servers: warm-up 3 s, drain 3 s, 4 client threads, 200 new
# connections a second with 32 in their handshake.
LOADOPTS="-n $N -s $SENDERS -w $WIN -W 3 -d 3 -c 120 -t 4 -r 200 -i 32"

run_ours() {  # rate -> $WORK/ours_<rate>.txt
  local rate=$1 out=$WORK/ours_$1.txt
  "$BUILD/bench/bench_chat_relay" --port "$PORT" > "$WORK/server.out" 2> "$WORK/server.err" &
  local server=$!
  for _ in $(seq 1 100); do
    grep -q '^ready' "$WORK/server.out" 2>/dev/null && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^ready' "$WORK/server.out"; then
    echo "chat_relay: our station did not start" >&2
    cat "$WORK/server.err" >&2
    return 1
  fi
  echo "=== ours N=$N rate=$rate pid $server nproc $(nproc)"
  # shellcheck disable=SC2086
  "$CHATLOAD" -m arcp -e -g '#USR0.6|bench|00FF00|' -G 500 -p "$PORT" -R "$rate" $LOADOPTS \
    -P "$server" > "$out" 2> "$WORK/load_$rate.err"
  kill "$server"
  wait "$server" 2>/dev/null
  cat "$out" "$WORK/server.out"
  sleep 2
}

run_ngircd() {  # rate -> $WORK/ngircd_<rate>.txt
  local rate=$1
  "$LOADGEN/ngircd_relay.sh" "$N" "$WIN" "$rate" "$SENDERS" 1 > "$WORK/ngircd_$rate.txt" 2>&1
  cat "$WORK/ngircd_$rate.txt"
}

have_ngircd() {
  command -v ngircd >/dev/null 2>&1 && return 0
  echo "chat_relay: installing ngircd" >&2
  { apt-get install -y ngircd || { apt-get update && apt-get install -y ngircd; }; } \
    > "$WORK/apt.log" 2>&1
  # The package starts its own daemon on 6667; the benchmark runs its own instance.
  systemctl stop ngircd 2>/dev/null || service ngircd stop 2>/dev/null || true
  command -v ngircd >/dev/null 2>&1
}

for rate in $RATES; do
  run_ours "$rate" || exit 1
done
NGIRCD=0
if [ "${SKIP_NGIRCD:-0}" != 1 ]; then
  if have_ngircd; then
    NGIRCD=1
    for rate in $RATES; do
      run_ngircd "$rate"
    done
  else
    echo "chat_relay: ngircd is not available; only our figures follow" >&2
  fi
fi

# One table: field values from chatload's report lines.
field() {  # file key -> value of key=value
  grep -o "$2=[0-9.]*" "$1" 2>/dev/null | head -1 | cut -d= -f2
}
row() {  # name file
  local f=$2
  printf "%-8s %6s %12s %10s %9s %9s %8s\n" "$1" "$(field "$f" target_rate)" \
    "$(field "$f" delivered_per_s)" "$(field "$f" delivered_frac)" \
    "$(($(field "$f" p50 || echo 0) / 1000))" "$(($(field "$f" p99 || echo 0) / 1000))" \
    "$(field "$f" cpu_pct)"
}
echo
echo "chat relay: $N players, $SENDERS senders, ${WIN} s per rate"
printf "%-8s %6s %12s %10s %9s %9s %8s\n" server msg/s delivered/s delivered p50_ms p99_ms cpu_%
for rate in $RATES; do
  row ours "$WORK/ours_$rate.txt"
  [ "$NGIRCD" = 1 ] && row ngircd "$WORK/ngircd_$rate.txt"
done
