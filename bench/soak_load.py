#!/usr/bin/env python3
"""Soak load for a running station, loopback only.

Listeners from many addresses join (chat connection with the ARCP2 handshake and "#USR",
then a service connection), stay a while and leave, again and again. One host floods: idle
connections on both ports as fast as they are taken, and long chat texts. Every minute the
station's resident memory is sampled and the stream is checked with ffmpeg. At the end one
line of figures per goal, as RESULT lines.
"""
import argparse
import asyncio
import random
import subprocess
import time

FLOOD_HOST = "127.0.0.66"


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Stats:
    def __init__(self):
        self.attempts = 0
        self.served = 0
        self.failures = {}

    def fail(self, why):
        self.failures[why] = self.failures.get(why, 0) + 1


async def read_until(reader, marker, timeout):
    data = b""
    deadline = time.monotonic() + timeout
    while marker not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise asyncio.TimeoutError()
        chunk = await asyncio.wait_for(reader.read(65536), left)
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
        if len(data) > 4 * 1024 * 1024:
            data = data[-1024 * 1024:]
    return data


async def listener(index, args, stats, stop_at):
    # Addresses of 127.0.2.0/23: one per listener, never the flooding host or the admin's.
    host = f"127.0.{2 + index // 250}.{1 + index % 250}"
    rng = random.Random(index)
    await asyncio.sleep(rng.uniform(0, 5))
    while time.monotonic() < stop_at:
        stats.attempts += 1
        chat_w = service_w = None
        try:
            chat_r, chat_w = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", args.chat_port, local_addr=(host, 0)), 5)
            await read_until(chat_r, b"#STP1", 5)
            chat_w.write(b"#CLNTARCP2")
            await chat_w.drain()
            await read_until(chat_r, b"#000T", 5)
            nick = f"soak{index}".encode()
            chat_w.write(b"#USR0.6.4|" + nick + b"|00FF00|")
            await chat_w.drain()
            await read_until(chat_r, b"#00CL", 5)
            service_r, service_w = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", args.service_port, local_addr=(host, 0)), 5)
            await read_until(service_r, b"#ID3", 5)
            stats.served += 1
            stay = rng.uniform(2, args.max_stay)
            end = time.monotonic() + stay
            while time.monotonic() < min(end, stop_at):
                # Keep reading what the station relays, as a player does; ping now and then.
                try:
                    await asyncio.wait_for(chat_r.read(65536), 1)
                    await asyncio.wait_for(service_r.read(65536), 0.01)
                except asyncio.TimeoutError:
                    pass
                if rng.random() < 0.2:
                    service_w.write(b"#PING")
                    await service_w.drain()
        except (OSError, asyncio.TimeoutError, ConnectionError) as e:
            stats.fail(type(e).__name__)
        finally:
            for w in (chat_w, service_w):
                if w is not None:
                    w.close()
        await asyncio.sleep(rng.uniform(0, 2))


async def flooder(args, stop_at, counts):
    # Idle connections as fast as the station takes them, on both ports, and long texts on
    # the chat port; what the station refuses is opened again.
    held = []
    while time.monotonic() < stop_at:
        for port in (args.chat_port, args.service_port):
            try:
                r, w = await asyncio.wait_for(
                    asyncio.open_connection("127.0.0.1", port, local_addr=(FLOOD_HOST, 0)), 2)
                held.append(w)
                counts["opened"] += 1
                if port == args.chat_port:
                    w.write(b"#CLNTARCP2#M" + b"x" * 16000 + b"|FF0000|")
            except (OSError, asyncio.TimeoutError):
                counts["refused"] += 1
        if len(held) > 2000:
            for w in held[:1000]:
                w.close()
            del held[:1000]
        await asyncio.sleep(0.005)
    for w in held:
        w.close()


def stream_heard(args):
    try:
        r = subprocess.run(["ffmpeg", "-v", "error", "-i", f"mmsh://127.0.0.1:{args.radio_port}/",
                            "-t", "4", "-f", "null", "-"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
        return r.returncode == 0
    except subprocess.TimeoutExpired:
        return False


async def monitor(args, stop_at, samples, checks):
    loop = asyncio.get_running_loop()
    while time.monotonic() < stop_at:
        await asyncio.sleep(min(60, max(0, stop_at - time.monotonic())))
        samples.append(rss_kib(args.pid))
        checks.append(await loop.run_in_executor(None, stream_heard, args))
        print(f"minute {len(samples)}: rss {samples[-1]} KiB, stream "
              f"{'heard' if checks[-1] else 'NOT heard'}", flush=True)


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--radio-port", type=int, required=True)
    p.add_argument("--chat-port", type=int, required=True)
    p.add_argument("--service-port", type=int, required=True)
    p.add_argument("--seconds", type=int, default=600)
    p.add_argument("--listeners", type=int, default=500)
    p.add_argument("--max-stay", type=float, default=30)
    args = p.parse_args()
    stats = Stats()
    samples, checks = [], []
    counts = {"opened": 0, "refused": 0}
    stop_at = time.monotonic() + args.seconds
    tasks = [listener(i, args, stats, stop_at) for i in range(args.listeners)]
    tasks.append(flooder(args, stop_at, counts))
    tasks.append(monitor(args, stop_at, samples, checks))
    await asyncio.gather(*tasks)
    served_pct = 100.0 * stats.served / max(1, stats.attempts)
    growth = 100.0 * (samples[-1] - samples[0]) / samples[0] if len(samples) > 1 else 0.0
    print(f"listeners: {stats.served} of {stats.attempts} sessions served; failures "
          f"{stats.failures}")
    print(f"flooding host: {counts['opened']} connections opened (the station closes those past "
          f"its limit at once), {counts['refused']} not opened")
    print(f"resident: after the first minute {samples[0] if samples else 0} KiB, at the end "
          f"{samples[-1] if samples else 0} KiB")
    print(f"RESULT soak_listeners_served_pct ours={served_pct:.2f}")
    print(f"RESULT soak_rss_growth_pct ours={growth:.1f}")
    print(f"RESULT soak_stream_checks_heard ours={sum(checks)} of={len(checks)}")


if __name__ == "__main__":
    asyncio.run(main())
