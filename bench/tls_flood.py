#!/usr/bin/python3
"""CPU of the station under a flood of finished TLS handshakes from one host: the station
program (Release, headless, two tracks repeating) with its secure port on, one TLS listener
from another loopback address playing, first for a quiet stretch, then while four processes
on 127.0.0.1 finish handshakes in a loop (no session tickets: each a full handshake). The
figure is the station's CPU (user + system, a share of one core) during the flood against
the same station's in the quiet stretch:

  RESULT tls_flood_cpu ours=<share during the flood> peer=<share when quiet> ratio=<ours/peer>

and the same with no per-host limit (ConnectionsPerAddress=0), where only the port's own rate
of new sessions holds the flood:

  RESULT tls_flood_cpu_port_bound ours=... peer=... ratio=...

Usage: bench/tls_flood.py --station BUILD/tonwell-station [--seconds 10]
"""

import argparse
import multiprocessing
import os
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "stream"))
import https_test  # noqa: E402


def one_round(program, work, name, extra, seconds):
    cert, key = https_test.make_certificate(work / (name + "-tls"), "127.0.0.1")
    station, _, port = https_test.secure_station(
        program, work, name, cert, key, ["[Station]", "AdminAddresses=192.0.2.1", *extra])
    with station:
        stop = threading.Event()
        got = [0]

        def heard(n):
            got[0] += n
        thread = https_test.listen_from("127.0.0.2", port, cert, stop, heard)
        time.sleep(3)  # past the start and the listener's first burst
        pid = station.process.pid
        cpu, began = https_test.cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        quiet = (https_test.cpu_seconds(pid) - cpu) / (time.monotonic() - began)
        heard_before = got[0]
        counts = multiprocessing.Queue()
        floods = [multiprocessing.Process(target=https_test.handshake_loop,
                                          args=(port, cert, seconds, counts))
                  for _ in range(4)]
        cpu, began = https_test.cpu_seconds(pid), time.monotonic()
        for f in floods:
            f.start()
        for f in floods:
            f.join(seconds + 30)
        elapsed = time.monotonic() - began
        flood = (https_test.cpu_seconds(pid) - cpu) / elapsed
        done = refused = 0
        for _ in floods:
            d, r = counts.get(timeout=10)
            done += d
            refused += r
        heard = (got[0] - heard_before) / elapsed
        stop.set()
        thread.join(10)
    print("%s: %d handshakes done, %d refused in %.1f s; the other listener got %.0f bytes/s"
          % (name, done, refused, elapsed, heard))
    return flood, quiet


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--station", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    print("machine %d cores, load %s" % (os.cpu_count(), open("/proc/loadavg").read()[:14]))
    for figure, extra in (("tls_flood_cpu", []),
                          ("tls_flood_cpu_port_bound", ["ConnectionsPerAddress=0"])):
        with tempfile.TemporaryDirectory() as work:
            ours, peer = one_round(args.station, Path(work), figure, extra, args.seconds)
        print("RESULT %s ours=%.3f peer=%.3f ratio=%.2f" % (figure, ours, peer, ours / peer))
    return 0


if __name__ == "__main__":
    sys.exit(main())
