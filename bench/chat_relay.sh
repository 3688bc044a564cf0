#!/bin/bash
# Chat relay benchmark: the station binary as an operator runs it (`tonwell-station --headless`
# on a fresh station folder, its own settings, the demo broadcast on air, the ping supervision
# on), 1,000 ARCP2 players on its chat port, identified with "#USR"; ten of them send "#M"
# messages at 100 and then 1,000 messages a second in all for a fixed window, each relayed to
# all 1,000 (the sender too). The same load then runs against ngIRCd (one channel, the same
# senders and rates) in the same run. One table of both: deliveries per second and their
# share, latency from send to receipt (p50, p99), and the server's CPU (% of one core).
#
# ARCP has no framing, so chatload finds a relayed record in the bytes whether the station
# relayed the message on its own or inside another one's colour field. A delivery counts here
# only as far as the station relayed messages on their own: the count of chat messages it
# prints as it stops, beside chatload's count of messages sent (sent=). Then the saturation
# rates: the highest load with p99 under 100 ms, nothing lost and (ours) nothing merged.
# The figures end as RESULT lines: relay_100k_p99_ms, relay_1m_p99_ms, relay_1m_separate_pct,
# relay_saturation_deliveries, players_kib (resident memory added per player at N players).
#
# Every phase of a rate (connecting, 3 s warm-up, the window, 3 s drain) stays within the
# ping supervision's 30 s: the players send no "#PING", and a player silent for that long is
# dropped, as a real station drops it.
#
# Usage: bench/chat_relay.sh [window_s] ["100 1000"] ["2000 4000 6000"]
# Env: BUILD (release build folder, default build/bench), LOADGEN (../shared/tools/loadgen),
#      PORT (our chat port, 17621; the service port is PORT+1, the radio port PORT+2),
#      N (players, 1000), SENDERS (10), IO_THREADS (the station's I/O threads in its
#      installation.ini, 0: none written, the default), CLIENT_THREADS (chatload's threads,
#      4), SKIP_NGIRCD=1 to measure only ours.
# ngircd_relay.sh always runs chatload with 4 threads: keep CLIENT_THREADS at 4 where the two
# are compared. More reader threads on the same machine are not free: each one that sleeps
# is woken per segment at the sender's cost, and the cores they take are the station's.
# The figures on a 15-core machine: bench/chat_relay.sh
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
WIN=${1:-15}
RATES=${2:-"100 1000"}
SAT_RATES=${3:-"2000 4000 6000"}
BUILD=${BUILD:-$ROOT/build/bench}
LOADGEN=${LOADGEN:-$ROOT/../shared/tools/loadgen}
PORT=${PORT:-17621}
N=${N:-1000}
SENDERS=${SENDERS:-10}
IO_THREADS=${IO_THREADS:-0}
CLIENT_THREADS=${CLIENT_THREADS:-4}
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
cmake --build "$BUILD" --target tonwell-station >/dev/null || exit 1
STATION=$BUILD/tonwell-station

# Same load options for both servers: warm-up 3 s, drain 3 s, the client threads, 200 new
# connections a second with 32 in their handshake.
LOADOPTS="-n $N -s $SENDERS -w $WIN -W 3 -d 3 -c 120 -t $CLIENT_THREADS -r 200 -i 32"

# A fresh station folder: the radio port beside the two listener ports, and the I/O threads
# only when asked for (as an operator sets them in installation.ini).
make_home() {  # dir
  rm -rf "$1"
  mkdir -p "$1"
  printf '[Radio]\r\nPort=%d\r\n' $((PORT + 2)) > "$1/options.ini"
  if [ "$IO_THREADS" -gt 0 ]; then
    printf '[Station]\r\nIoThreads=%d\r\n' "$IO_THREADS" > "$1/installation.ini"
  fi
}

listening() {  # port
  ss -Hltn "sport = :$1" 2>/dev/null | grep -q LISTEN
}

run_ours() {  # rate -> $WORK/ours_<rate>.txt
  local rate=$1 out=$WORK/ours_$1.txt home=$WORK/station
  make_home "$home"
  # --demo: sample tracks and the broadcast started, which opens the listener ports.
  "$STATION" --headless --demo --home "$home" --chat-port "$PORT" --service-port $((PORT + 1)) \
    > "$WORK/server.out" 2> "$WORK/server.err" &
  local server=$!
  for _ in $(seq 1 300); do
    listening "$PORT" && listening $((PORT + 1)) && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if ! listening "$PORT"; then
    echo "chat_relay: our station did not open its chat port" >&2
    cat "$WORK/server.out" "$WORK/server.err" >&2
    kill "$server" 2>/dev/null
    return 1
  fi
  sleep 1  # the broadcast's first second, so the base memory holds its buffers
  echo "=== ours N=$N rate=$rate pid $server nproc $(nproc)" \
    "threads $(ls "/proc/$server/task" | wc -l)"
  grep VmRSS "/proc/$server/status" | awk '{print "base_rss_kB=" $2}' > "$WORK/ours_base_$rate.txt"
  # shellcheck disable=SC2086
  "$CHATLOAD" -m arcp -e -g '#USR0.6|bench|00FF00|' -G 500 -p "$PORT" -R "$rate" $LOADOPTS \
    -P "$server" > "$out" 2> "$WORK/load_$rate.err"
  kill "$server"
  wait "$server" 2>/dev/null
  # The station's own count of the chat messages it relayed, as it prints it when it stops.
  sed -n 's/.*stopped: \([0-9]*\) chat messages.*/relayed=\1/p' "$WORK/server.out" >> "$out"
  cat "$WORK/ours_base_$rate.txt" >> "$out"
  cat "$out"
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
  { flock /tmp/apt.lock apt-get install -y --no-install-recommends ngircd ||
    { flock /tmp/apt.lock apt-get update &&
      flock /tmp/apt.lock apt-get install -y --no-install-recommends ngircd; }; } \
    > "$WORK/apt.log" 2>&1
  # The package starts its own daemon on 6667; the benchmark runs its own instance.
  systemctl stop ngircd 2>/dev/null || service ngircd stop 2>/dev/null || true
  command -v ngircd >/dev/null 2>&1
}

for rate in $RATES $SAT_RATES; do
  run_ours "$rate" || exit 1
done
NGIRCD=0
if [ "${SKIP_NGIRCD:-0}" != 1 ]; then
  if have_ngircd; then
    NGIRCD=1
    for rate in $RATES $SAT_RATES; do
      run_ngircd "$rate"
    done
    # ngIRCd's own resident memory with no client, beside its figure under load.
    ngircd -n -f "$WORK/ngircd.conf" > /dev/null 2>&1 &
    ircd=$!
    sleep 1
    grep VmRSS "/proc/$ircd/status" | awk '{print "base_rss_kB=" $2}' > "$WORK/ngircd_base.txt"
    kill "$ircd"
    wait "$ircd" 2>/dev/null
    for rate in $RATES $SAT_RATES; do
      cat "$WORK/ngircd_base.txt" >> "$WORK/ngircd_$rate.txt"
    done
  else
    echo "chat_relay: ngircd is not available; only our figures follow" >&2
  fi
fi

# One table: field values from chatload's report lines and the station's own count.
field() {  # file key -> value of key=value
  grep -o "\b$2=[0-9.]*" "$1" 2>/dev/null | head -1 | cut -d= -f2
}
# Percent of the messages sent that the server relayed as messages of their own: ours from
# its count; IRC frames every line, so ngIRCd's is its delivered share.
separate() {  # name file
  local f=$2
  if [ "$1" = ours ]; then
    awk -v r="$(field "$f" relayed)" -v s="$(field "$f" sent)" \
      'BEGIN { p = s > 0 ? 100 * r / s : 0; printf "%.1f", (p > 100 ? 100 : p) }'
  else
    awk -v d="$(field "$f" delivered_frac)" 'BEGIN { printf "%.1f", 100 * d }'
  fi
}
honest() {  # name file -> deliveries per second of messages relayed on their own
  awk -v d="$(field "$2" delivered_per_s)" -v p="$(separate "$1" "$2")" \
    'BEGIN { printf "%.0f", d * (p > 100 ? 100 : p) / 100 }'
}
p99ms() { awk -v u="$(field "$1" p99)" 'BEGIN { printf "%.1f", u / 1000 }'; }
row() {  # name file
  local f=$2
  printf "%-8s %6s %12s %10s %9s %9s %9s %9s %8s %11s\n" "$1" "$(field "$f" target_rate)" \
    "$(field "$f" delivered_per_s)" "$(field "$f" delivered_frac)" "$(separate "$1" "$f")" \
    "$(honest "$1" "$f")" "$(($(field "$f" p50 || echo 0) / 1000))" "$(p99ms "$f")" \
    "$(field "$f" cpu_pct)" "$(field "$f" client_cpu_pct_window)"
}
# The highest honest deliveries per second among the rates that held: p99 at most 100 ms,
# at least 99.9 % delivered and relayed on their own.
saturation() {  # name
  local best=0 f
  for rate in $RATES $SAT_RATES; do
    f=$WORK/$1_$rate.txt
    [ -f "$f" ] || continue
    if awk -v p="$(p99ms "$f")" -v d="$(field "$f" delivered_frac)" -v s="$(separate "$1" "$f")" \
      'BEGIN { exit !(p <= 100 && d >= 0.999 && s >= 99.9) }'; then
      best=$(awk -v a="$best" -v b="$(honest "$1" "$f")" 'BEGIN { print (b > a ? b : a) }')
    fi
  done
  echo "$best"
}
kib() {  # file -> resident memory added per player
  awk -v m="$(field "$1" rss_max_kB)" -v b="$(field "$1" base_rss_kB)" -v n="$N" \
    'BEGIN { printf "%.1f", (m - b) / n }'
}
result() {  # figure ours peer
  awk -v n="$1" -v o="$2" -v p="$3" \
    'BEGIN { printf "RESULT %s ours=%s peer=%s ratio=%.3f\n", n, o, p, (p > 0 ? o / p : 0) }'
}
echo
echo "chat relay: $N players, $SENDERS senders, ${WIN} s per rate, machine $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-8s %6s %12s %10s %9s %9s %9s %9s %8s %11s\n" server msg/s delivered/s delivered \
  separate% honest/s p50_ms p99_ms cpu_% client_cpu%
for rate in $RATES $SAT_RATES; do
  row ours "$WORK/ours_$rate.txt"
  [ "$NGIRCD" = 1 ] && row ngircd "$WORK/ngircd_$rate.txt"
done
echo
set -- $RATES
low=$1
high=${2:-$1}
peer() {  # value for ngircd, 0 when it did not run
  if [ "$NGIRCD" = 1 ]; then "$@"; else echo 0; fi
}
result relay_100k_p99_ms "$(p99ms "$WORK/ours_$low.txt")" "$(peer p99ms "$WORK/ngircd_$low.txt")"
result relay_1m_p99_ms "$(p99ms "$WORK/ours_$high.txt")" "$(peer p99ms "$WORK/ngircd_$high.txt")"
result relay_1m_separate_pct "$(separate ours "$WORK/ours_$high.txt")" \
  "$(peer separate ngircd "$WORK/ngircd_$high.txt")"
result relay_saturation_deliveries "$(saturation ours)" "$(peer saturation ngircd)"
result players_kib "$(kib "$WORK/ours_$low.txt")" "$(peer kib "$WORK/ngircd_$low.txt")"
