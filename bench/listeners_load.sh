#!/bin/bash
# Players' memory beside the peer's, in one run: bench_listeners_load with N players (a chat and
# a service connection each), then ngIRCd with N IRC clients in one channel under the shared
# set-up (loadgen/ngircd_relay.sh, a trickle of one message a second), its resident memory at
# 10 clients and at N; the difference over the clients that got into the channel is its memory
# per client.
#
# Ends with "RESULT players_kib ours=<KiB per player> peer=<ngIRCd KiB per client> ratio=<n>",
# and the station's "RESULT players_admitted" and "RESULT players_ready_ms".
#
# Usage: bench/listeners_load.sh [players, default 5000]
# Env: BUILD (release build folder, default build/bench), LOADGEN (../shared/tools/loadgen),
#      SKIP_NGIRCD=1 to measure only ours, PIN (taskset CPU list for both servers and loads).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
N=${1:-5000}
BUILD=${BUILD:-$ROOT/build/bench}
LOADGEN=${LOADGEN:-$ROOT/../shared/tools/loadgen}
# A worktree sits one folder deeper than the main checkout.
[ -d "$LOADGEN" ] || LOADGEN=$ROOT/../../shared/tools/loadgen
WORK=${WORK:-$ROOT/build/players}
export WORK
mkdir -p "$WORK"
PINNED=()
[ -n "${PIN:-}" ] && PINNED=(taskset -c "$PIN")

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF -DTW_BENCH=ON \
  >/dev/null || exit 1
cmake --build "$BUILD" --target bench_listeners_load >/dev/null || exit 1

echo "players $N, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Its players_kib line comes last, with the peer's figure beside it.
"${PINNED[@]}" "$BUILD/bench/bench_listeners_load" "$N" | tee "$WORK/ours.txt" |
  grep -v '^RESULT players_kib '
ours=$(awk '/^RESULT players_kib / { sub(/^ours=/, "", $3); print $3 }' "$WORK/ours.txt")

peer=""
if [ "${SKIP_NGIRCD:-0}" != 1 ] && command -v ngircd >/dev/null; then
  "$LOADGEN/build.sh" "$ROOT/build/loadgen" >/dev/null || exit 1
  ln -sf "$ROOT/build/loadgen/chatload" "$WORK/chatload"   # where ngircd_relay.sh looks
  echo "ngIRCd: load $(cut -d' ' -f1-3 /proc/loadavg)"
  "${PINNED[@]}" "$LOADGEN/ngircd_relay.sh" "10 $N" 5 1 1 | tee "$WORK/ngircd.txt"
  # The window's largest resident set, per round: at 10 clients and at N, over the clients
  # that got into the channel (under a join storm not all of N do within the set-up's bound;
  # the others hold a connection too, so the figure errs on ngIRCd's high side).
  peer=$(awk -v n="$N" '
    /^=== N=/ { split($2, kv, "="); at = kv[2] }
    /^mode=/ { for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "ready") ready[at] = kv[2] } }
    /^pid0=/ { for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "rss_max_kB") r[at] = kv[2] } }
    END { if ((10 in r) && (n in r) && ready[n] > ready[10])
            printf "%.1f", (r[n] - r[10]) / (ready[n] - ready[10]) }' "$WORK/ngircd.txt")
  echo "ngIRCd: $(awk '/^mode=/ { print $3 }' "$WORK/ngircd.txt" | tail -1) of $N clients in the channel"
fi

if [ -n "$ours" ] && [ -n "$peer" ]; then
  awk -v o="$ours" -v p="$peer" 'BEGIN {
    printf "RESULT players_kib ours=%s peer=%s ratio=%s\n", o, p, (p + 0 > 0) ? sprintf("%.3f", o / p) : "-" }'
elif [ -n "$ours" ]; then
  echo "RESULT players_kib ours=$ours"
fi
