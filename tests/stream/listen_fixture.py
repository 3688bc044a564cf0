"""Servers for the listen page's browser test.

FixtureServer, a stand-in for the radio port: serves the product's page (rendered by
tw_render_listen_page) for GET / from a browser, /status.json whose title changes every few
seconds, and /stream.mp3 and /stream.opus: a sine tone made by ffmpeg, looped and paced at its
bitrate as a live stream is (the Opus file repeated is a chained Ogg stream, as a radio's is). Its state can be set to "on", "off" (the status says off air, the stream is refused)
or "down" (the status fails and every stream is cut).

StationFixture, the real thing: the station program headless in a folder of its own, with a
playlist of two short tagged tones that repeat, on a free radio port.
"""

import fcntl
import http.server
import json
import os
import random
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

# A station whose texts try to run as markup: the page must show them as text.
HOSTILE_NAME = "<script>window.__injected = 1</script> Радио «Тест»"
DESCRIPTION = "Описание <b>не</b> жирным & \"в кавычках\""
TITLE_PERIOD_S = 3.0
KBPS = 128


def wait_for(what, predicate, timeout_s):
    end = time.monotonic() + timeout_s
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout_s, what))
        time.sleep(0.2)


def now_title(started):
    return "Песня %d" % int((time.monotonic() - started) / TITLE_PERIOD_S)


def status(started, listeners, on_air=True):
    return {
        "name": HOSTILE_NAME,
        "description": DESCRIPTION,
        "link": "http://127.0.0.1/",
        "genre": "test",
        "nowPlaying": {"artist": "<img src=x onerror=window.__injected=2>",
                       "title": now_title(started)},
        "listeners": listeners,
        "onAir": on_air,
    }


TONE_SECONDS = 8


def make_tone(folder, name, codec):
    path = Path(folder) / name
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
         "-i", "sine=frequency=440:duration=%d:sample_rate=44100" % TONE_SECONDS, "-ac", "2"]
        + codec + [str(path)],
        check=True, timeout=60)
    return path.read_bytes()


class FixtureServer:
    """Runs on 127.0.0.1 at a port the system picks; base_url tells where."""

    def __init__(self, render_tool, folder):
        self.started = time.monotonic()
        self.listeners = 0
        self.state = "on"
        self.tones = {
            "/stream.mp3": ("audio/mpeg", make_tone(folder, "tone.mp3", [
                "-c:a", "libmp3lame", "-b:a", "%dk" % KBPS, "-write_xing", "0",
                "-id3v2_version", "0"])),
            "/stream.opus": ("audio/ogg", make_tone(folder, "tone.opus", [
                "-c:a", "libopus", "-b:a", "64k"])),
        }
        rendered = subprocess.run(
            [render_tool], input=json.dumps(status(self.started, 0)).encode("utf-8"),
            capture_output=True, check=True, timeout=30)
        self.page = rendered.stdout
        fixture = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?", 1)[0]
                if fixture.state == "down" and path != "/":
                    self.send_error(503)
                elif fixture.state == "off" and path in fixture.tones:
                    self.send_error(503)
                elif path in fixture.tones:
                    fixture.stream(self, *fixture.tones[path])
                elif path == "/status.json":
                    body = json.dumps(status(fixture.started, fixture.listeners,
                                             fixture.state == "on"),
                                      ensure_ascii=False).encode("utf-8")
                    self.answer("application/json", body)
                elif path == "/" and "text/html" in self.headers.get("Accept", ""):
                    self.answer("text/html; charset=utf-8", fixture.page)
                else:
                    self.send_error(404)

            def answer(self, content_type, body):
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-cache")
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    @property
    def base_url(self):
        return "http://127.0.0.1:%d" % self.httpd.server_address[1]

    def stream(self, handler, content_type, tone):
        handler.send_response(200)
        handler.send_header("Content-Type", content_type)
        handler.send_header("Cache-Control", "no-cache")
        handler.end_headers()
        rate = len(tone) // TONE_SECONDS
        chunk = rate // 10
        # A second of audio at once, as a live server starts a listener, then the live rate.
        sent = 0
        burst = rate
        begin = time.monotonic()
        self.listeners += 1
        try:
            while self.state == "on":
                at = sent % len(tone)
                piece = tone[at:at + chunk]
                handler.wfile.write(piece)
                sent += len(piece)
                due = begin + (sent - burst) / rate
                delay = due - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
        except (BrokenPipeError, ConnectionResetError):
            pass
        finally:
            self.listeners -= 1

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *args):
        self.httpd.shutdown()
        self.httpd.server_close()


def claim_port(port):
    # The claim the C++ tests make (tests/support/TestSupport.cpp): a port handed out is not
    # handed out again by any test program on this machine for two minutes, so two tests side by
    # side never both get it before either binds it.
    folder = os.path.join(tempfile.gettempdir(), "tw-test-ports")
    try:
        os.makedirs(folder, exist_ok=True)
        lock = open(os.path.join(folder, "lock"), "a+")
    except OSError:
        return True
    with lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        claim = os.path.join(folder, str(port))
        try:
            if time.time() - os.stat(claim).st_mtime < 120:
                return False
        except FileNotFoundError:
            pass
        with open(claim, "w"):
            pass
        os.utime(claim)
        return True


def free_port():
    # As the C++ tests pick theirs: below the kernel's range for port 0, from a random start,
    # probed on every address (the station binds them all) without SO_REUSEADDR, so a port any
    # socket holds, on loopback or elsewhere, is never handed out; then claimed.
    first, count = 20000, 12000
    start = random.randrange(count)
    for i in range(count):
        port = first + (start + i) % count
        with socket.socket() as s:
            try:
                s.bind(("", port))
            except OSError:
                continue
        if claim_port(port):
            return port
    raise RuntimeError("no free port")


def steady_port():
    """A free port below the system's range for outgoing connections and port 0, so that while
    a station restarts on it no other connection or test server takes it meanwhile."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        low = 32768
    for _ in range(100):
        port = random.randrange(10000, max(low, 10001))
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
        if claim_port(port):
            return port
    return free_port()


def make_track(path, hz, artist, title, seconds):
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
         "-i", "sine=frequency=%d:duration=%d:sample_rate=44100" % (hz, seconds), "-ac", "2",
         "-metadata", "artist=" + artist, "-metadata", "title=" + title, str(path)],
        check=True, timeout=60)


class StationFixture:
    """The station program, started with --demo on a folder that already holds its playlist and
    options.ini (Windows-1251, as the station reads them): the demo only starts the radio and
    repeats the list. base_url tells where its radio port is. installation: lines of the
    folder's installation.ini, if it needs one."""

    TRACK_SECONDS = 4
    START_TIMEOUT_S = 60

    def __init__(self, program, folder, installation=None):
        self.program = program
        self.folder = Path(folder)
        self.port = steady_port()
        tracks = [self.folder / "one.mp3", self.folder / "two.mp3"]
        make_track(tracks[0], 440, "Тонвелл", "Утро", self.TRACK_SECONDS)
        make_track(tracks[1], 660, "Тонвелл", "Вечер", self.TRACK_SECONDS)
        (self.folder / "playlist.txt").write_bytes(
            "\r\n".join(str(t) for t in tracks).encode("cp1251") + b"\r\n")
        options = ["[Radio]", "Port=%d" % self.port, "RadioName=" + HOSTILE_NAME,
                   "RadioDisc=" + DESCRIPTION, "PlayOnStart=0"]
        (self.folder / "options.ini").write_bytes("\r\n".join(options).encode("cp1251") + b"\r\n")
        if installation:
            (self.folder / "installation.ini").write_bytes(
                "\r\n".join(installation).encode("cp1251") + b"\r\n")
        self.process = None

    @property
    def base_url(self):
        return "http://127.0.0.1:%d" % self.port

    def __enter__(self):
        self.start()
        return self

    def start(self):
        # The port was free when it was chosen; by a restart some other program's connection
        # may hold it for a while: wait that out.
        for attempt in range(10):
            if self.try_start():
                return
            time.sleep(1)
        raise AssertionError("the radio port %d stayed in use" % self.port)

    def try_start(self):
        """True once on air; False when the radio port is in use (the station stopped)."""
        self.process = subprocess.Popen(
            [self.program, "--headless", "--demo", "--home", str(self.folder),
             "--chat-port", str(free_port()), "--service-port", str(free_port())],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(self.folder / "stderr.txt", "wb"))
        end = time.monotonic() + self.START_TIMEOUT_S
        while True:
            try:
                with urllib.request.urlopen(self.base_url + "/status.json", timeout=2) as r:
                    if json.load(r).get("onAir"):
                        return True
            except OSError:
                pass
            errors = (self.folder / "stderr.txt").read_text(errors="replace")
            if "cannot open port %d : Address already in use" % self.port in errors:
                self.stop()
                return False
            if self.process.poll() is not None or time.monotonic() > end:
                self.stop()
                raise AssertionError("the station did not come on air: %s" % errors)
            time.sleep(0.2)

    def __exit__(self, *args):
        self.stop()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
