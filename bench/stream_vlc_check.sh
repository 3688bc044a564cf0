#!/bin/bash
# Listens to our stream server with VLC, the player that is most particular about MMSH: mms://
# (VLC first probes MMS over TCP, which the server must close at once), mmsh:// and plain
# http:// (bare ASF), each joined mid-stream. Every VLC run writes what it decoded to a WAV
# file, and the check prints its length and pitch (the stream is a 440 Hz tone).
# VLC refuses to run as root, so as root it runs as the user "nobody".
#
# Usage: bench/stream_vlc_check.sh      Env: BUILD (default build/bench), PORT (18640)
# Needs: vlc-bin and vlc-plugin-base (apt-get install --no-install-recommends), python3.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
PORT=${PORT:-18640}
SECONDS_EACH=8

if ! command -v cvlc >/dev/null; then
  echo "stream_vlc_check: cvlc missing (apt-get install vlc-bin vlc-plugin-base)" >&2
  exit 2
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" --target bench_stream_fanout >/dev/null || exit 1

OUT=$(mktemp -d)
chmod 777 "$OUT"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(runuser -u nobody --)

"$BUILD/bench/bench_stream_fanout" --port "$PORT" --seconds 120 > "$OUT/server.out" 2>&1 &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null; rm -rf "$OUT"' EXIT
for _ in $(seq 1 600); do
  grep -q '^ready' "$OUT/server.out" 2>/dev/null && break
  sleep 0.1
done
grep -q '^ready' "$OUT/server.out" || { echo "stream_vlc_check: server did not start" >&2; exit 1; }
sleep 10   # join mid-stream, as listeners do

status=0
for url in "mms://127.0.0.1:$PORT/" "mmsh://127.0.0.1:$PORT/" "http://127.0.0.1:$PORT/"; do
  wav="$OUT/$(echo "$url" | cut -d: -f1).wav"
  # --run-time would count from the stream's own clock (already at 10 s), so VLC is stopped
  # from outside.
  timeout -s INT "$SECONDS_EACH" "${as_user[@]}" cvlc -I dummy --no-video "$url" \
    --sout "#transcode{acodec=s16l,channels=1,samplerate=44100}:std{access=file,mux=wav,dst=$wav}" \
    > "$OUT/vlc.log" 2>&1
  python3 - "$url" "$wav" <<'PY' || status=1
import struct, sys
url, path = sys.argv[1], sys.argv[2]
try:
    data = open(path, 'rb').read()[44:]
except OSError:
    data = b''
n = len(data) // 2
s = struct.unpack('<%dh' % n, data[:2 * n])
seconds = n / 44100
crossings = sum(1 for a, b in zip(s, s[1:]) if (a < 0) != (b < 0))
pitch = crossings / 2 / seconds if seconds else 0
ok = seconds >= 3 and abs(pitch - 440) < 15
print('%-28s %5.2f s decoded, pitch %6.1f Hz  %s' % (url, seconds, pitch, 'ok' if ok else 'FAILED'))
sys.exit(0 if ok else 1)
PY
done
exit $status
