#!/usr/bin/env python3
"""The soak's flood phase: idle connections on the radio, chat and service ports from many
loopback addresses (127.0.1.1 on), each reopened a moment after the station closes it, while
the stream is decoded with ffmpeg from 127.0.0.1 again and again. The figure is the share of
those checks that heard the stream: the station must stay on air through the flood."""

import argparse
import asyncio
import subprocess
import time


def address(index):
    return f"127.0.1.{index + 1}"


async def idle_connection(host, port, stop_at, counts):
    while time.monotonic() < stop_at:
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", port, local_addr=(host, 0)), 2)
        except (OSError, asyncio.TimeoutError):
            counts["not_opened"] += 1
            await asyncio.sleep(0.5)
            continue
        counts["opened"] += 1
        try:
            # Nothing is sent; whatever the station sends is read until it closes.
            while time.monotonic() < stop_at:
                left = stop_at - time.monotonic()
                chunk = await asyncio.wait_for(reader.read(65536), max(0.1, left))
                if not chunk:
                    counts["closed_by_station"] += 1
                    break
        except (OSError, asyncio.TimeoutError):
            pass
        writer.close()
        await asyncio.sleep(0.2)


def stream_heard(radio_port):
    try:
        r = subprocess.run(["ffmpeg", "-v", "error", "-i", f"mmsh://127.0.0.1:{radio_port}/",
                            "-t", "2", "-f", "null", "-"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        return r.returncode == 0
    except subprocess.TimeoutExpired:
        return False


async def checker(radio_port, stop_at, checks):
    loop = asyncio.get_running_loop()
    while time.monotonic() < stop_at:
        checks.append(await loop.run_in_executor(None, stream_heard, radio_port))
        if not checks[-1]:
            print(f"flood: stream NOT heard at check {len(checks)}", flush=True)
        await asyncio.sleep(1)


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--radio-port", type=int, required=True)
    p.add_argument("--chat-port", type=int, required=True)
    p.add_argument("--service-port", type=int, required=True)
    p.add_argument("--seconds", type=int, default=60)
    p.add_argument("--addresses", type=int, default=100)
    p.add_argument("--per-address", type=int, default=50,
                   help="idle connections each address tries to hold on each port")
    args = p.parse_args()
    counts = {"opened": 0, "not_opened": 0, "closed_by_station": 0}
    checks = []
    stop_at = time.monotonic() + args.seconds
    tasks = [checker(args.radio_port, stop_at, checks)]
    for a in range(args.addresses):
        for port in (args.radio_port, args.chat_port, args.service_port):
            for _ in range(args.per_address):
                tasks.append(idle_connection(address(a), port, stop_at, counts))
    await asyncio.gather(*tasks)
    heard_pct = 100.0 * sum(checks) / max(1, len(checks))
    print(f"flood: {args.addresses} addresses x {args.per_address} idle connections x 3 ports "
          f"for {args.seconds} s: {counts['opened']} opened, {counts['closed_by_station']} closed "
          f"by the station, {counts['not_opened']} not opened; stream heard in {sum(checks)} of "
          f"{len(checks)} checks")
    print(f"RESULT soak_on_air_pct ours={heard_pct:.1f}")


if __name__ == "__main__":
    asyncio.run(main())
