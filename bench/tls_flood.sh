#!/bin/bash
# The station's CPU under a flood of finished TLS handshakes from one host, against the same
# station's when quiet (see bench/tls_flood.py for the figures).
#
# Usage: bench/tls_flood.sh [seconds of each stretch, default 10]
# Env: BUILD (release build folder, default build/bench).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}

command -v openssl >/dev/null || { echo "tls_flood: openssl is missing" >&2; exit 1; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_TESTS=OFF -DTW_BENCH=ON \
  >/dev/null || exit 1
cmake --build "$BUILD" --target tonwell-station >/dev/null || exit 1
exec /usr/bin/python3 "$HERE/tls_flood.py" --station "$BUILD/tonwell-station" --seconds "${1:-10}"
