"""A stand-in for the radio port, for the listen page's browser test.

Serves the product's page (rendered by tw_render_listen_page) for GET / from a browser,
/status.json whose title changes every few seconds, and /stream.mp3: a sine tone made by
ffmpeg, looped and paced at its bitrate as a live stream is.
"""

import http.server
import json
import subprocess
import threading
import time
from pathlib import Path

# A station whose texts try to run as markup: the page must show them as text.
HOSTILE_NAME = "<script>window.__injected = 1</script> Радио «Тест»"
DESCRIPTION = "Описание <b>не</b> жирным & \"в кавычках\""
TITLE_PERIOD_S = 3.0
KBPS = 128


def now_title(started):
    return "Песня %d" % int((time.monotonic() - started) / TITLE_PERIOD_S)


def status(started, listeners):
    return {
        "name": HOSTILE_NAME,
        "description": DESCRIPTION,
        "link": "http://127.0.0.1/",
        "genre": "test",
        "nowPlaying": {"artist": "<img src=x onerror=window.__injected=2>",
                       "title": now_title(started)},
        "listeners": listeners,
        "onAir": True,
    }


def make_tone(folder):
    path = Path(folder) / "tone.mp3"
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
         "-i", "sine=frequency=440:duration=8:sample_rate=44100", "-ac", "2",
         "-c:a", "libmp3lame", "-b:a", "%dk" % KBPS, "-write_xing", "0",
         "-id3v2_version", "0", str(path)],
        check=True, timeout=60)
    return path.read_bytes()


class FixtureServer:
    """Runs on 127.0.0.1 at a port the system picks; base_url tells where."""

    def __init__(self, render_tool, folder):
        self.started = time.monotonic()
        self.listeners = 0
        self.tone = make_tone(folder)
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
                if path == "/stream.mp3":
                    fixture.stream(self)
                elif path == "/status.json":
                    body = json.dumps(status(fixture.started, fixture.listeners),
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

    def stream(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "audio/mpeg")
        handler.send_header("Cache-Control", "no-cache")
        handler.end_headers()
        rate = KBPS * 1000 // 8
        chunk = rate // 10
        # A second of audio at once, as a live server starts a listener, then the live rate.
        sent = 0
        burst = rate
        begin = time.monotonic()
        self.listeners += 1
        try:
            while True:
                at = sent % len(self.tone)
                piece = self.tone[at:at + chunk]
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
