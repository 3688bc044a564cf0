#!/usr/bin/env python3
"""How soon a new MP3 listener hears the station: from the player's start to its first
non-silent sample, for ffplay (its audio through SDL's file driver into a pipe, written at the
device's real-time pace) and for ffmpeg decoding to a pipe; and in headless Chromium (when
Selenium and its driver are there) from the listen page's play button to the audio element's
"playing" event. A demo station runs headless on
free loopback ports; every listener joins while nobody else listens, as the first listener of
a quiet station does.

Usage: bench/mp3_first_sound.py --station BIN [--peer BIN] [--trials N]
  --peer: another station binary measured the same way (an older build) for the ratio.
Prints one line per trial and RESULT lines in milliseconds (medians).
"""
import argparse
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def first_sound_ms(command, env, pipe_path=None, timeout=10.0):
    """Milliseconds from starting `command` to the first nonzero byte it writes (to stdout,
    or to the pipe at pipe_path), or None."""
    started = time.monotonic()
    heard = []

    def read(stream):
        while True:
            data = stream.read(4096)
            if not data:
                return
            if any(data):
                heard.append(time.monotonic())
                return

    proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL if pipe_path else subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    try:
        stream = open(pipe_path, 'rb') if pipe_path else proc.stdout
        reader = threading.Thread(target=read, args=(stream,), daemon=True)
        reader.start()
        reader.join(timeout)
    finally:
        proc.kill()
        proc.wait()
    return (heard[0] - started) * 1000 if heard else None


def chromium_trials(base_url, trials, label):
    """Milliseconds from the listen page's play button to "playing", per trial."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        return []
    if not (os.path.exists('/usr/bin/chromium') and os.path.exists('/usr/bin/chromedriver')):
        return []
    profile = tempfile.mkdtemp(prefix='tw-first-sound-chromium-')
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                '--autoplay-policy=no-user-gesture-required', '--mute-audio',
                '--user-data-dir=' + profile):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    found = []
    try:
        driver.get(base_url + '/')
        for trial in range(trials):
            driver.execute_script(
                "window.__heard = null;"
                "var a = document.getElementById('player');"
                "var t0 = performance.now();"
                "a.addEventListener('playing', function () {"
                "  if (window.__heard === null) window.__heard = performance.now() - t0;"
                "}, { once: true });"
                "document.getElementById('play').click();")
            ms = None
            end = time.monotonic() + 10
            while ms is None and time.monotonic() < end:
                time.sleep(0.02)
                ms = driver.execute_script('return window.__heard;')
            print('%s chromium trial %d: %s ms' % (label, trial + 1,
                                                   'none' if ms is None else '%.0f' % ms))
            if ms is not None:
                found.append(ms)
            driver.execute_script("document.getElementById('play').click();")  # stop
            time.sleep(1.5)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return found


def measure(binary, trials, label):
    home = tempfile.mkdtemp(prefix='tw-first-sound-')
    radio = free_port()
    station = subprocess.Popen(
        [binary, '--headless', '--demo', '--home', home, '--radio-port', str(radio),
         '--chat-port', str(free_port()), '--service-port', str(free_port())],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = 'http://127.0.0.1:%d/stream.mp3' % radio
    results = {'ffplay': [], 'ffmpeg': [], 'chromium': []}
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen('http://127.0.0.1:%d/status.json' % radio,
                                            timeout=2) as r:
                    if json.load(r).get('onAir'):
                        break
            except OSError:
                pass
            time.sleep(0.2)
        else:
            sys.exit('%s: the station did not go on air' % label)
        time.sleep(5)  # on air for a while, nobody listening
        pipe = os.path.join(home, 'audio.pipe')
        os.mkfifo(pipe)
        env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=pipe)
        for trial in range(trials):
            for name, command, pipe_path in (
                    ('ffplay', ['ffplay', '-nodisp', '-loglevel', 'quiet', url], pipe),
                    ('ffmpeg', ['ffmpeg', '-nostdin', '-loglevel', 'quiet', '-i', url, '-f',
                                's16le', '-'], None)):
                ms = first_sound_ms(command, env, pipe_path)
                print('%s %s trial %d: %s ms' % (label, name, trial + 1,
                                                 'none' if ms is None else '%.0f' % ms))
                if ms is not None:
                    results[name].append(ms)
                time.sleep(1.5)  # the listener gone before the next comes
        results['chromium'] = chromium_trials('http://127.0.0.1:%d' % radio, trials, label)
    finally:
        station.terminate()
        station.wait(30)
        shutil.rmtree(home, ignore_errors=True)
    return {k: statistics.median(v) if v else float('nan') for k, v in results.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--station', required=True)
    parser.add_argument('--peer')
    parser.add_argument('--trials', type=int, default=5)
    args = parser.parse_args()
    ours = measure(args.station, args.trials, 'ours')
    peer = measure(args.peer, args.trials, 'peer') if args.peer else None
    for name in ('ffplay', 'ffmpeg', 'chromium'):
        p = peer[name] if peer else float('nan')
        print('RESULT mp3_first_sound_%s_ms ours=%.0f peer=%.0f ratio=%.2f' %
              (name, ours[name], p, ours[name] / p if p == p and p > 0 else float('nan')))


if __name__ == '__main__':
    main()
