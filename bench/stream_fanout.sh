#!/bin/bash
# Stream fan-out benchmark: N loopback listeners at 128 kbit/s for a fixed window, the same load
# (httpfan) against three servers in one run, one after the other:
#   station - the station binary itself (headless, demo tracks: 128 kbit/s MP3s it makes, on
#             its playlist, the broadcast started), so the decoder, the encoder and the main
#             thread that admits every listener are all in the figures;
#   bare    - the stream server alone (bench_stream_fanout: a prepared ASF stream fed at real
#             time, no decoder, no encoder, a main thread that only counts);
#   mp3     - the station binary again, its listeners on GET /stream.mp3 (the MP3 encoding of
#             the same mix, 128 kbit/s, plain HTTP) instead of MMSH: the same fan-out, the
#             second encoder on;
#   formats - the station binary again, the same number of listeners spread evenly over its four
#             HTTP formats (/stream.mp3, /stream.aac, /stream.opus, /stream-low.mp3), so the
#             three other encoders run too;
#   icecast - Icecast 2 with one 128 kbit/s MP3 mount (the peer), started here as the shared
#             loadgen/icecast_fanout.sh starts it (the same configuration), so that it runs on
#             the servers' cores (PIN) and its load on the generator's (PIN_LOAD).
# A round's listeners are held by as many httpfan processes side by side as the descriptor limit
# needs (a process holds at most the limit), one per format in the formats round, and their
# figures are summed into one report: the server's CPU as the mean of their samples (each over
# its own window of the same length), the held share over all the listeners asked for.
# One table of all three: server CPU (% of one core over the window), resident memory, the share
# of listeners that got at least 95% of the rate, the listeners streaming when the connect phase
# ended and its length, and for ours the main thread's CPU seconds over the whole round.
#
# The figures a script can read, one line each, "RESULT <figure> ours=<n> peer=<n> ratio=<n>":
#   stream_<N/1000>k_cpu_pct         the station's CPU (% of one core) / Icecast's, at N
#   stream_<N/1000>k_cpu_pct_bare    the bare server's CPU / Icecast's, at N
#   stream_<N/1000>k_held_pct        % of listeners held at >=95% of the rate: station / Icecast
#   stream_<N/1000>k_admitted        listeners streaming at the end of the connect phase
#   stream_<N/1000>k_admit_s         length of the connect phase, s
#   stream_<N/1000>k_rss_mb          resident memory, MB: station / Icecast
#   stream_<N/1000>k_main_cpu_s      main-thread CPU s over the round: station / bare server
#   stream_main_cpu_s_per_1k_listeners
#                                    the station's main-thread CPU seconds per 1,000 listeners
#                                    over a whole round (connect, warm-up, window, departure;
#                                    the idle rate measured before the rounds taken off), at
#                                    15,000 (else the largest N; ours=) against the smallest N
#                                    (peer=); a ratio
#                                    at or below 1 means the main thread's work grows no faster
#                                    than the listeners (a thread's CPU time from its schedstat,
#                                    in ns)
#   stream_mp3_<N/1000>k_cpu_pct, _held_pct, _rss_mb, _admitted, _admit_s
#                                    the same for the station's MP3 listeners against Icecast
#   fanout_<N>_cpu                   the station's CPU in cores / Icecast's, at N (MMSH)
#   fanout_<N>_cpu_per_listener      the same per listener streaming at the connect phase's end
#                                    (Icecast admits fewer): the ratio is the goal's figure
#   fanout_<N>_held_pct              % of the N listeners held at >=95% of the rate (station)
#   fanout_<N>_admitted              listeners streaming: station / Icecast
#   fanout_formats_<N>_cpu           the station's CPU in cores with N listeners over the four
#                                    formats / Icecast's with N on its one mount
#   fanout_formats_<N>_held_pct      % of them held at >=95% of their format's rate, and
#   fanout_formats_<N>_held_pct_<format> the same for each format
#   mp3_second_encoder_cpu_per_audio_s
#                                    the station's CPU seconds per second of audio with one MP3
#                                    listener (the second encoder running; ours=) and with none
#                                    (peer=), before the MP3 rounds
# (N/1000 rounds down: 1000 -> 1k, 15000 -> 15k.)
#
# Descriptors: each process has its own limit (ulimit -Hn, 20,000 on the benchmark machines);
# httpfan needs its listeners + 64 (the round is split over more processes when they do not
# fit one), the server N + its own files + the reserve it keeps from its listeners (1/64 of the
# limit, 312 of 20,000), so the station admits a little under 19,700 at that limit.
#
# Usage: bench/stream_fanout.sh ["1000 5000 10000 15000"] [window_s]
# Env: BUILD (release build folder, default build/bench), LOADGEN (../shared/tools/loadgen),
#      MODES (which servers, "station mp3 bare icecast"; "formats" as well on request),
#      SKIP_ICECAST=1 (same as leaving it out), FORMAT_RATES (the four formats' bytes/s on the
#      wire, e.g. "16000 12000 8000 8000" for MP3 128k, AAC 96k, Opus 64k, MP3 64k; by default
#      each is measured first with one listener alone over a window),
#      PORT (the bare server's port, 18620), STATION_PORT (the station's radio port, 18621),
#      THREADS (httpfan threads, 4), RATE (new connections/s, 1000), INFLIGHT (requests without
#      an answer yet, 256), CTIMEOUT (connect-phase bound, 120 s), IDLE (seconds the station's
#      idle main thread is measured, 10), PIN (taskset CPU list for the servers, e.g. 8-11) and
#      PIN_LOAD (for httpfan, e.g. 12-14), MAXUSERS (the station's listener limit, 0 = none).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
NS=${1:-"1000 5000 10000 15000"}
WIN=${2:-20}
BUILD=${BUILD:-$ROOT/build/bench}
LOADGEN=${LOADGEN:-$ROOT/../shared/tools/loadgen}
# A worktree sits one folder deeper than the main checkout.
[ -d "$LOADGEN" ] || LOADGEN=$ROOT/../../shared/tools/loadgen
PORT=${PORT:-18620}
STATION_PORT=${STATION_PORT:-18621}
THREADS=${THREADS:-4}
MODES=${MODES:-"station mp3 bare icecast"}
[ "${SKIP_ICECAST:-0}" = 1 ] && MODES=${MODES//icecast/}
IDLE=${IDLE:-10}
export RATE=${RATE:-1000} INFLIGHT=${INFLIGHT:-256} CTIMEOUT=${CTIMEOUT:-120}
WORK=${WORK:-$ROOT/build/fanout}
export WORK
mkdir -p "$WORK"
SERVER_PIN=()
LOAD_PIN=()
[ -n "${PIN:-}" ] && SERVER_PIN=(taskset -c "$PIN")
[ -n "${PIN_LOAD:-}" ] && LOAD_PIN=(taskset -c "$PIN_LOAD")
FORMAT_PATHS=(/stream.mp3 /stream.aac /stream.opus /stream-low.mp3)
FORMAT_NAMES=(mp3 aac opus mp3low)
read -r -a FORMAT_BPS <<< "${FORMAT_RATES:-16000 12000 8000 8000}"
has_mode() { [[ " $MODES " == *" $1 "* ]]; }

ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
largest=0
for N in $NS; do [ "$N" -gt "$largest" ] && largest=$N; done
if [ "$(ulimit -n)" -lt 1064 ]; then
  echo "stream_fanout: open-file limit $(ulimit -n) is too low" >&2
  exit 1
fi

# The load client, built outside shared/ (read-only in CI).
"$LOADGEN/build.sh" "$ROOT/build/loadgen" >/dev/null || exit 1
HTTPFAN=$ROOT/build/loadgen/httpfan
ln -sf "$HTTPFAN" "$WORK/httpfan"   # where icecast_fanout.sh looks for it

# Ours, optimised and without sanitizers.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF -DTW_BENCH=ON \
  >/dev/null || exit 1
cmake --build "$BUILD" --target bench_stream_fanout tonwell-station >/dev/null || exit 1

# CPU time of one thread in ns; a process's main thread has the process's id. schedstat counts
# in ns where stat counts clock ticks of 10 ms, a good part of a small round's whole figure.
TCK=$(getconf CLK_TCK)
thread_ns() {
  local f=/proc/$1/task/$2
  if [ -r "$f/schedstat" ]; then
    awk '{ print $1 }' "$f/schedstat" 2>/dev/null || echo 0
  else
    awk -v t="$TCK" '{ sub(/^.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1e9 / t }' "$f/stat" \
      2>/dev/null || echo 0
  fi
}

# Waits (bounded) until a TCP port on loopback takes connections.
wait_port() {
  for _ in $(seq 1 300); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# One round of N listeners: fan LABEL N PORT PIDS PART... (PIDS: the server's processes for
# httpfan's -P, the first the one whose CPU is the figure). Each PART is "path Bps [mmsh]" and
# takes an even share of the N; a share that does not fit one process's descriptors goes to
# several. The processes run side by side; their reports are summed into one of httpfan's form
# (with a "part" line for each PART) appended to LABEL.txt.
fan() {
  local label=$1 n=$2 port=$3 pids=$4
  shift 4
  local parts=("$@") limit procs=1
  limit=$(ulimit -n)
  while [ $(( (n + ${#parts[@]} * procs - 1) / (${#parts[@]} * procs) + 64 )) -ge "$limit" ]; do
    procs=$((procs * 2))
  done
  local all=$((${#parts[@]} * procs)) threads=$(( (THREADS + ${#parts[@]} * procs - 1) / (${#parts[@]} * procs) ))
  local pidargs=() p
  for p in $pids; do pidargs+=(-P "$p"); done
  local i=0 files=() jobs=() given=0
  for part in "${parts[@]}"; do
    read -r path bps kind <<< "$part"
    local request=(-u "$path" -b "$bps")
    [ "${kind:-}" = mmsh ] && request+=(-A "NSPlayer/4.1.0.3856" -x "Pragma: xPlayStrm=1")
    for _ in $(seq 1 "$procs"); do
      local share=$(( n / all )) out="$WORK/${label}_${n}_part$i.txt"
      [ $i -lt $(( n % all )) ] && share=$((share + 1))
      given=$((given + share))
      echo "part path=$path Bps=$bps N=$share" > "$out"
      "${LOAD_PIN[@]}" "$HTTPFAN" -p "$port" -n "$share" -t "$threads" -w "$WIN" -W 5 \
        -c "$CTIMEOUT" -r $(( (RATE + all - 1) / all )) -i $(( (INFLIGHT + all - 1) / all )) \
        "${request[@]}" "${pidargs[@]}" -o "$WORK/${label}_${n}_part$i.csv" >> "$out" 2>&1 &
      jobs+=($!)
      files+=("$out")
      i=$((i + 1))
    done
  done
  wait "${jobs[@]}"
  # Summed: counts added, the CPU samples averaged, the longest connect phase, the largest RSS.
  awk '
    /^part / { for (i = 2; i <= NF; i++) { split($i, kv, "="); part[kv[1]] = kv[2] } }
    /^N=/ { for (i = 1; i <= NF; i++) { split($i, kv, "=")
              if (kv[1] == "N") { n += kv[2]; pn = kv[2] }
              if (kv[1] == "window_s") w = kv[2]
              if (kv[1] == "connect_s" && kv[2] > c) c = kv[2]
              if (kv[1] == "streaming_at_connect") a += kv[2]
              if (kv[1] == "failed") f += kv[2]
              if (kv[1] == "alive_end") e += kv[2] } }
    /^expected_Bps=/ { for (i = 1; i <= NF; i++) { split($i, kv, "=")
              if (kv[1] == "ok95") { ok += kv[2]; pok = kv[2] }
              if (kv[1] == "rate_min" && (rmin == "" || kv[2] < rmin)) rmin = kv[2]
              if (kv[1] == "total_MBps") mb += kv[2] }
              key = part["path"]; pathn[key] += pn; pathok[key] += pok; bps[key] = part["Bps"] }
    /^pid0=/ { for (i = 1; i <= NF; i++) { split($i, kv, "=")
              if (kv[1] == "pid0") pid = kv[2]
              if (kv[1] == "cpu_pct") { cpu += kv[2]; samples++ }
              if (kv[1] == "busiest_thread_pct" && kv[2] > busy) busy = kv[2]
              if (kv[1] == "threads" && kv[2] > thr) thr = kv[2]
              if (kv[1] == "rss_max_kB" && kv[2] > rss) rss = kv[2] } }
    END {
      if (n == 0) exit
      for (k in pathn) printf "part path=%s Bps=%s N=%d ok95=%d frac_ok95=%.4f\n", k, bps[k], pathn[k], pathok[k], pathok[k] / pathn[k]
      printf "N=%d processes=%d window_s=%s connect_s=%s streaming_at_connect=%d failed=%d alive_end=%d\n", n, samples, w, c, a, f, e
      printf "expected_Bps=parts ok95=%d frac_ok95=%.4f rate_min=%s total_MBps=%.2f\n", ok, ok / n, rmin, mb
      if (samples > 0) printf "pid0=%s cpu_pct=%.1f busiest_thread_pct=%s threads=%s rss_max_kB=%s\n", pid, cpu / samples, busy, thr, rss
    }' "${files[@]}" | tee -a "$WORK/$label.txt"
  [ "$given" -eq "$n" ] || echo "stream_fanout: $given of $n listeners given out" >&2
}

# Runs every round against one of ours: rounds LABEL PID PORT. Writes LABEL.txt (httpfan's
# figures) and LABEL.main ("N main_cpu_s wall_s", idle rate taken off).
rounds() {
  local label=$1 pid=$2 port=$3
  # MMSH play requests at the WMA stream's rate on the wire, plain GETs of the MP3 stream, or
  # the four HTTP formats a quarter each.
  local parts=("/ 17300 mmsh")
  [ "$label" = mp3 ] && parts=("/stream.mp3 16000")
  if [ "$label" = formats ]; then
    parts=()
    local f
    for f in 0 1 2 3; do parts+=("${FORMAT_PATHS[$f]} ${FORMAT_BPS[$f]}"); done
  fi
  : > "$WORK/$label.txt"
  : > "$WORK/$label.main"
  local i0 i1
  i0=$(thread_ns "$pid" "$pid")
  sleep "$IDLE"
  i1=$(thread_ns "$pid" "$pid")
  local idle_rate
  idle_rate=$(awk -v a="$i0" -v b="$i1" -v s="$IDLE" 'BEGIN { printf "%.6f", (b - a) / 1e9 / s }')
  echo "$label: main thread idle ${idle_rate} CPU s/s, load $(cut -d' ' -f1-3 /proc/loadavg)"
  for N in $NS; do
    echo "=== $label N=$N load $(cut -d' ' -f1-3 /proc/loadavg)"
    local m0 m1 t0 t1
    m0=$(thread_ns "$pid" "$pid")
    t0=$(date +%s.%N)
    fan "$label" "$N" "$port" "$pid" "${parts[@]}"
    sleep 3   # let the server see every close before the next round
    m1=$(thread_ns "$pid" "$pid")
    t1=$(date +%s.%N)
    awk -v n="$N" -v a="$m0" -v b="$m1" -v t0="$t0" -v t1="$t1" -v r="$idle_rate" \
      'BEGIN { w = t1 - t0; m = (b - a) / 1e9 - r * w; if (m < 0) m = 0
               printf "%s %.3f %.1f\n", n, m, w }' >> "$WORK/$label.main"
    echo "main thread: $(awk -v n="$N" '$1 == n { print $2 " CPU s over " $3 " s" }' \
      "$WORK/$label.main")"
  done
}

stop() {  # pid: ends one of ours and waits (bounded) for it
  kill "$1" 2>/dev/null
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# Nothing of an earlier run's servers in this run's table.
for label in station mp3 formats bare icecast; do rm -f "$WORK/$label.txt" "$WORK/$label.main" "$WORK/$label.rows"; done

echo "nproc $(nproc), descriptor limit $(ulimit -n) per process, load $(cut -d' ' -f1-3 /proc/loadavg)"

# Starts the station binary in a folder of its own (and a user folder of its own for the key the
# station keeps); sets STATION.
start_station() {
  if (exec 3<>"/dev/tcp/127.0.0.1/$STATION_PORT") 2>/dev/null; then
    echo "stream_fanout: something already serves port $STATION_PORT" >&2
    exit 1
  fi
  SHOME=$WORK/station_home
  rm -rf "$SHOME"
  mkdir -p "$SHOME/user"
  printf '[Radio]\r\nPort=%s\r\n[Users]\r\nMaxUsers=%s\r\n' "$STATION_PORT" "${MAXUSERS:-0}" \
    > "$SHOME/options.ini"
  HOME=$SHOME/user XDG_CONFIG_HOME=$SHOME/user/.config QT_QPA_PLATFORM=offscreen \
    "${SERVER_PIN[@]}" "$BUILD/tonwell-station" --headless --demo --home "$SHOME" \
    --chat-port "${CHAT_PORT:-18622}" --service-port "${SERVICE_PORT:-18623}" \
    > "$WORK/station.out" 2> "$WORK/station.err" &
  STATION=$!
  trap 'kill "$STATION" 2>/dev/null' EXIT
  if ! wait_port "$STATION_PORT" "$STATION"; then
    echo "stream_fanout: the station's radio port $STATION_PORT did not open" >&2
    cat "$WORK/station.out" "$WORK/station.err" >&2
    exit 1
  fi
  sleep 5   # a few seconds of stream in the ring
  echo "station pid $STATION, radio port $STATION_PORT"
}

# CPU ticks (utime + stime) of a whole process.
process_ticks() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
# The process's CPU seconds per second of wall time over IDLE seconds.
cpu_rate() {
  local a b
  a=$(process_ticks "$1")
  sleep "$IDLE"
  b=$(process_ticks "$1")
  awk -v a="$a" -v b="$b" -v t="$TCK" -v s="$IDLE" 'BEGIN { printf "%.5f", (b - a) / t / s }'
}

if has_mode station; then
  start_station
  rounds station "$STATION" "$STATION_PORT"
  stop "$STATION"
  trap - EXIT
fi

: > "$WORK/mp3.cost"
if has_mode mp3; then
  start_station
  # The second encoder's cost: the station with no MP3 listener, then with one (which starts
  # the MP3 encoding of the mix), the same WMA stream running all along.
  without=$(cpu_rate "$STATION")
  curl -s -o /dev/null --max-time $((IDLE + 8)) "http://127.0.0.1:$STATION_PORT/stream.mp3" &
  listener=$!
  sleep 3
  with=$(cpu_rate "$STATION")
  kill "$listener" 2>/dev/null
  wait "$listener" 2>/dev/null
  echo "$with $without" > "$WORK/mp3.cost"
  echo "station CPU s per audio s: $with with one MP3 listener, $without with none"
  sleep 3
  rounds mp3 "$STATION" "$STATION_PORT"
  stop "$STATION"
  trap - EXIT
fi

if has_mode formats; then
  start_station
  if [ -z "${FORMAT_RATES:-}" ]; then
    # Opus and AAC are not of a constant rate: each format's own rate, as one listener alone
    # gets it over a window as long as the rounds', is what its listeners are held to.
    probes=()
    for f in 0 1 2 3; do
      "${LOAD_PIN[@]}" "$HTTPFAN" -p "$STATION_PORT" -n 1 -t 1 -w "$WIN" -W 5 -c 20 \
        -u "${FORMAT_PATHS[$f]}" -b "${FORMAT_BPS[$f]}" > "$WORK/rate_$f.txt" 2>&1 &
      probes+=($!)
    done
    wait "${probes[@]}"
    for f in 0 1 2 3; do
      r=$(awk '/^expected_Bps=/ { for (i = 1; i <= NF; i++) { split($i, kv, "=")
                 if (kv[1] == "rate_med") printf "%.0f", kv[2] } }' "$WORK/rate_$f.txt")
      [ -n "$r" ] && [ "$r" -gt 0 ] && FORMAT_BPS[f]=$r
    done
  fi
  echo "formats' rates, bytes/s: ${FORMAT_NAMES[*]} = ${FORMAT_BPS[*]}"
  rounds formats "$STATION" "$STATION_PORT"
  stop "$STATION"
  trap - EXIT
fi

if has_mode bare; then
  "${SERVER_PIN[@]}" "$BUILD/bench/bench_stream_fanout" --port "$PORT" \
    > "$WORK/server.out" 2> "$WORK/server.err" &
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
  echo "bare server pid $SERVER on port $PORT"
  rounds bare "$SERVER" "$PORT"
  stop "$SERVER"
  trap - EXIT
  cat "$WORK/server.out"
fi

: > "$WORK/icecast.txt"
if has_mode icecast; then
  if ! command -v icecast2 >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends icecast2 >/dev/null
  fi
  # Icecast's source: a 128 kbit/s MP3 of the same length as its script expects.
  [ -s "$WORK/in128.mp3" ] || ffmpeg -nostdin -loglevel error -f lavfi \
    -i "sine=frequency=440:duration=120" -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k -y "$WORK/in128.mp3"
  echo "icecast: load $(cut -d' ' -f1-3 /proc/loadavg)"
  # The shared script's configuration and source, with the server and its source on the
  # servers' cores.
  ICEPORT=${ICEPORT:-18000}
  PASS=benchsrc
  mkdir -p "$WORK/icelog"
  chown icecast2:icecast "$WORK/icelog" 2>/dev/null
  cat > "$WORK/icecast.xml" <<XML
<icecast>
  <location>bench</location><admin>bench@localhost</admin>
  <limits>
    <clients>20000</clients>
    <sources>4</sources>
    <queue-size>1048576</queue-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>10</source-timeout>
    <burst-on-connect>1</burst-on-connect>
    <burst-size>65536</burst-size>
  </limits>
  <authentication>
    <source-password>$PASS</source-password>
    <relay-password>$PASS</relay-password>
    <admin-user>admin</admin-user><admin-password>$PASS</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$ICEPORT</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>$WORK/icelog</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging>
    <accesslog>access.log</accesslog><errorlog>error.log</errorlog>
    <loglevel>2</loglevel><logsize>100000</logsize>
  </logging>
  <security>
    <chroot>0</chroot>
    <changeowner><user>icecast2</user><group>icecast</group></changeowner>
  </security>
</icecast>
XML
  "${SERVER_PIN[@]}" icecast2 -c "$WORK/icecast.xml" > "$WORK/icecast.out" 2>&1 &
  ICE=$!
  trap 'kill "$ICE" 2>/dev/null' EXIT
  sleep 1
  "${SERVER_PIN[@]}" ffmpeg -nostdin -loglevel error -re -stream_loop -1 -i "$WORK/in128.mp3" \
    -c copy -content_type audio/mpeg -f mp3 "icecast://source:$PASS@127.0.0.1:$ICEPORT/live" \
    > "$WORK/ffsrc.out" 2>&1 &
  SRC=$!
  trap 'kill "$SRC" "$ICE" 2>/dev/null' EXIT
  for _ in $(seq 1 50); do
    curl -s -m 2 "http://127.0.0.1:$ICEPORT/status-json.xsl" 2>/dev/null | grep -q listenurl && break
    sleep 0.2
  done
  sleep 3
  echo "icecast pid $ICE, source ffmpeg pid $SRC"
  : > "$WORK/icecast.txt"
  for N in $NS; do
    echo "=== icecast N=$N load $(cut -d' ' -f1-3 /proc/loadavg)"
    fan icecast "$N" "$ICEPORT" "$ICE $SRC" "/live 16000" > /dev/null
    tail -n 3 "$WORK/icecast.txt"
    sleep 5   # let Icecast drop the closed listeners
  done
  stop "$SRC"
  stop "$ICE"
  trap - EXIT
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
for label in station mp3 formats bare icecast; do
  if [ -s "$WORK/$label.txt" ]; then table "$WORK/$label.txt"; fi > "$WORK/$label.rows"
  [ -f "$WORK/$label.main" ] || : > "$WORK/$label.main"
done
row() {  # label N -> "cpu rss ok95 admitted admit_s" or dashes
  local r
  r=$(awk -v n="$2" '$1 == n { print $2, $3, $4, $5, $6 }' "$WORK/$1.rows")
  echo "${r:-- - - - -}"
}
main_s() {  # label N -> main-thread CPU s of the round, or -
  local r
  r=$(awk -v n="$2" '$1 == n { print $2 }' "$WORK/$1.main")
  echo "${r:--}"
}

echo
echo "CPU: % of one core over the window; >=95%: share of listeners that got 95% of the rate;"
echo "admitted: listeners streaming when the connect phase ended; admit: its length (bound ${CTIMEOUT} s);"
echo "main: the main thread's CPU s over the whole round, idle rate taken off"
printf "%-6s| %-42s| %-42s| %-36s\n" "" "station binary (MMSH, wmav2 128k)" \
  "bare stream server (same stream)" "Icecast 2 (HTTP, mp3 128k)"
hdr="%6s %6s %6s %8s %7s"
# shellcheck disable=SC2059
printf "%-6s|$hdr %6s |$hdr %6s |$hdr\n" N "CPU %" "RSS MB" ">=95%" admitted "admit s" "main s" \
  "CPU %" "RSS MB" ">=95%" admitted "admit s" "main s" "CPU %" "RSS MB" ">=95%" admitted "admit s"
for N in $NS; do
  # shellcheck disable=SC2046,SC2059
  printf "%-6s|$hdr %6s |$hdr %6s |$hdr\n" "$N" $(row station "$N") "$(main_s station "$N")" \
    $(row bare "$N") "$(main_s bare "$N")" $(row icecast "$N")
done
if has_mode mp3; then
  echo
  printf "%-6s| %-42s| %-36s\n" "" "station binary, /stream.mp3 (mp3 128k)" "Icecast 2 (HTTP, mp3 128k)"
  # shellcheck disable=SC2059
  printf "%-6s|$hdr %6s |$hdr\n" N "CPU %" "RSS MB" ">=95%" admitted "admit s" "main s" \
    "CPU %" "RSS MB" ">=95%" admitted "admit s"
  for N in $NS; do
    # shellcheck disable=SC2046,SC2059
    printf "%-6s|$hdr %6s |$hdr\n" "$N" $(row mp3 "$N") "$(main_s mp3 "$N")" $(row icecast "$N")
  done
fi

# The held share of one format's listeners in a round: held LABEL N PATH -> % or -
held_of() {
  awk -v n="$2" -v path="$3" '
    /^part / { for (i = 2; i <= NF; i++) { split($i, kv, "=")
                 if (kv[1] == "path") p = kv[2]; if (kv[1] == "frac_ok95") f = kv[2] }
               if (p == path) mine = f; next }
    /^N=/ { split($1, kv, "="); if (kv[2] == n && mine != "") { printf "%.1f\n", mine * 100; exit }
            mine = "" }' "$WORK/$1.txt" 2>/dev/null
}
if has_mode formats; then
  echo
  printf "%-6s| %-42s| %-27s| %-36s\n" "" "station binary, four formats, N/4 each" \
    ">=95% mp3 aac opus mp3low" "Icecast 2 (HTTP, mp3 128k)"
  # shellcheck disable=SC2059
  printf "%-6s|$hdr %6s | %6s %6s %6s %6s |$hdr\n" N "CPU %" "RSS MB" ">=95%" admitted "admit s" \
    "main s" mp3 aac opus low "CPU %" "RSS MB" ">=95%" admitted "admit s"
  for N in $NS; do
    # shellcheck disable=SC2046,SC2059
    printf "%-6s|$hdr %6s | %6s %6s %6s %6s |$hdr\n" "$N" $(row formats "$N") \
      "$(main_s formats "$N")" "$(held_of formats "$N" /stream.mp3)" \
      "$(held_of formats "$N" /stream.aac)" "$(held_of formats "$N" /stream.opus)" \
      "$(held_of formats "$N" /stream-low.mp3)" $(row icecast "$N")
  done
fi

# The figures for scripts.
result() {  # name ours peer
  awk -v name="$1" -v o="$2" -v p="$3" 'BEGIN {
    if (o == "-" || o == "") exit
    if (p == "-" || p == "") { printf "RESULT %s ours=%s\n", name, o; exit }
    printf "RESULT %s ours=%s peer=%s ratio=%s\n", name, o, p, (p + 0 != 0) ? sprintf("%.3f", o / p) : "-" }'
}
field() { row "$1" "$2" | cut -d' ' -f"$3"; }
kname() { if [ "$1" -lt 1000 ]; then echo "$1"; else echo "$(($1 / 1000))k"; fi; }
against_icecast() {  # prefix label N: one of ours against Icecast, a line per column of row
  local i=1 figure
  for figure in cpu_pct rss_mb held_pct admitted admit_s; do
    result "${1}_$(kname "$3")_$figure" "$(field "$2" "$3" "$i")" "$(field icecast "$3" "$i")"
    i=$((i + 1))
  done
}
echo
for N in $NS; do
  against_icecast stream station "$N"
  result "stream_$(kname "$N")_cpu_pct_bare" "$(field bare "$N" 1)" "$(field icecast "$N" 1)"
done
if has_mode mp3; then
  for N in $NS; do
    against_icecast stream_mp3 mp3 "$N"
  done
  read -r with without < "$WORK/mp3.cost"
  result mp3_second_encoder_cpu_per_audio_s "${with:-}" "${without:-}"
fi
# Cores, and cores per listener streaming, of ours against Icecast's.
cores() { awk -v c="$1" 'BEGIN { if (c == "-" || c == "") print "-"; else printf "%.3f", c / 100 }'; }
per_listener() {  # cpu% admitted -> cores per listener
  awk -v c="$1" -v a="$2" 'BEGIN { if (c == "-" || c == "" || a + 0 == 0) print "-"; else printf "%.8f", c / 100 / a }'
}
for N in $NS; do
  if has_mode station; then
    result "fanout_${N}_cpu" "$(cores "$(field station "$N" 1)")" "$(cores "$(field icecast "$N" 1)")"
    result "fanout_${N}_cpu_per_listener" \
      "$(per_listener "$(field station "$N" 1)" "$(field station "$N" 4)")" \
      "$(per_listener "$(field icecast "$N" 1)" "$(field icecast "$N" 4)")"
    result "fanout_${N}_held_pct" "$(field station "$N" 3)" ""
    result "fanout_${N}_admitted" "$(field station "$N" 4)" "$(field icecast "$N" 4)"
  fi
  if has_mode formats; then
    result "fanout_formats_${N}_cpu" "$(cores "$(field formats "$N" 1)")" \
      "$(cores "$(field icecast "$N" 1)")"
    result "fanout_formats_${N}_held_pct" "$(field formats "$N" 3)" ""
    result "fanout_formats_${N}_admitted" "$(field formats "$N" 4)" "$(field icecast "$N" 4)"
    for f in 0 1 2 3; do
      result "fanout_formats_${N}_held_pct_${FORMAT_NAMES[$f]}" \
        "$(held_of formats "$N" "${FORMAT_PATHS[$f]}")" ""
    done
  fi
done
smallest=$largest
for N in $NS; do [ "$N" -lt "$smallest" ] && smallest=$N; done
per1k() {  # label N -> main-thread CPU s per 1,000 listeners
  local m
  m=$(main_s "$1" "$2")
  [ "$m" = - ] && { echo -; return; }
  awk -v m="$m" -v n="$2" 'BEGIN { printf "%.3f", m / (n / 1000) }'
}
# The headline at 15,000 where that round ran, else at the largest.
headline=$largest
[[ " $NS " == *" 15000 "* ]] && headline=15000
if has_mode station; then
  for N in $NS; do
    result "stream_$(kname "$N")_main_cpu_s" "$(main_s station "$N")" "$(main_s bare "$N")"
  done
  result stream_main_cpu_s_per_1k_listeners "$(per1k station "$headline")" \
    "$(per1k station "$smallest")"
fi
if has_mode bare; then
  result stream_main_cpu_s_per_1k_listeners_bare "$(per1k bare "$headline")" \
    "$(per1k bare "$smallest")"
fi
