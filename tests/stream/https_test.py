#!/usr/bin/python3
"""The radio port over HTTPS, against the station program itself (headless, two tracks that
repeat), with certificates made by openssl at test time:

  https_test.py --station PATH/tonwell-station

- the secure port serves the page, the status, the playlist and the streams to curl, which
  trusts only the test's certificate; old protocols are refused;
- a certificate or key that cannot be used is told on start-up, naming the file, and the
  plain port serves on;
- SIGHUP reads the files again: new connections get the new certificate, a listener already
  playing keeps playing;
- a connection that never finishes its handshake gives its place up at the silent deadline;
- a host that finishes handshakes in a loop gets only its share of them, while a listener
  from another address plays on and new connections from it are served;
- a presenter's source client sending over TLS puts its sound on air;
- the listen page on the secure port plays in headless Chromium (skipped without it).
"""

import argparse
import array
import base64
import math
import hashlib
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listen_fixture  # noqa: E402
from listen_fixture import wait_for  # noqa: E402

# The station's deadline for a connection that sends no request byte, and a margin for its
# sweep and a loaded machine.
SILENT_DEADLINE_S = 5
CLOSE_MARGIN_S = 4


def make_certificate(folder, name):
    """A self-signed certificate for 127.0.0.1 and its key: (certificate, key) paths."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    cert, key = folder / (name + ".crt"), folder / (name + ".key")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", str(key), "-out", str(cert), "-days", "2", "-subj", "/CN=" + name,
         "-addext", "subjectAltName=IP:127.0.0.1"],
        check=True, capture_output=True, timeout=60)
    return cert, key


def spki_hash(cert):
    """Chromium's pin of a certificate: the base64 SHA-256 of its public key."""
    der = subprocess.run(
        "openssl x509 -pubkey -noout -in '%s' | openssl pkey -pubin -outform der" % cert,
        shell=True, check=True, capture_output=True, timeout=30).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def curl(url, cacert, seconds=10, accept=None, out=None):
    """curl's exit code and what it received (into out, if given)."""
    command = ["curl", "-sS", "--cacert", str(cacert), "-m", str(seconds), url]
    if accept:
        command += ["-H", "Accept: " + accept]
    if out:
        command += ["-o", str(out)]
    run = subprocess.run(command, capture_output=True, timeout=seconds + 30)
    return run.returncode, run.stdout


def secure_station(program, work, name, cert, key, extra=()):
    """A station in work/name whose secure port serves cert and key, more installation lines
    after: (the fixture, the secure port's URL, the port)."""
    folder = work / name
    folder.mkdir()
    port = listen_fixture.free_port()
    installation = ["[Tls]", "Port=%d" % port, "Certificate=%s" % cert, "Key=%s" % key, *extra]
    station = listen_fixture.StationFixture(program, folder, installation)
    return station, "https://127.0.0.1:%d" % port, port


def plain_serves(station):
    with listen_fixture.urllib.request.urlopen(station.base_url + "/status.json",
                                               timeout=10) as r:
        return json.load(r).get("onAir")


def ffprobe_codec(path):
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
         "stream=codec_name", "-of", "default=nw=1:nk=1", str(path)],
        capture_output=True, text=True, timeout=60)
    return run.stdout.strip()


def read_slowly(port, cert, icy, total=160000):
    """The MP3 stream over TLS, read by a client whose receive buffer is tiny and who waits
    before it reads: the server's sends are cut short and go on later, again and again. The
    MP3 bytes (ICY blocks taken out) and the blocks' titles."""
    context = ssl.create_default_context(cafile=str(cert))
    raw = socket.socket()
    raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    raw.settimeout(20)
    raw.connect(("127.0.0.1", port))
    with context.wrap_socket(raw, server_hostname="127.0.0.1") as s:
        s.sendall(b"GET /stream.mp3 HTTP/1.0\r\nHost: 127.0.0.1\r\n" +
                  (b"Icy-MetaData: 1\r\n" if icy else b"") + b"\r\n")
        time.sleep(1.5)
        data = b""
        while len(data) < total:
            piece = s.recv(1024)
            if not piece:
                break
            data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    metaint = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"icy-metaint:"):
            metaint = int(line.split(b":", 1)[1])
    if not metaint:
        return body, []
    audio, titles, at = b"", [], 0
    while at + metaint < len(body):
        audio += body[at:at + metaint]
        at += metaint
        length = body[at] * 16
        titles.append(body[at + 1:at + 1 + length])
        at += 1 + length
    return audio, titles


def mp3_frames_chain(audio):
    """How many MPEG-1 layer III frames follow each other without a gap from the first sync."""
    bitrates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    rates = [44100, 48000, 32000]
    at = audio.find(b"\xff\xfb")
    count = 0
    while at >= 0 and at + 4 <= len(audio):
        h = audio[at:at + 4]
        if h[0] != 0xFF or (h[1] & 0xFE) != 0xFA or not 0 < (h[2] >> 4) < 15 \
                or (h[2] >> 2) & 3 == 3:
            raise AssertionError("frame %d at byte %d is no frame: %r" % (count, at, h))
        size = 144000 * bitrates[h[2] >> 4] // rates[(h[2] >> 2) & 3] + ((h[2] >> 1) & 1)
        if at + size > len(audio):
            break
        at += size
        count += 1
    return count


def check_serves(program, work):
    cert, key = make_certificate(work / "a", "127.0.0.1")
    station, base, port = secure_station(program, work, "serves", cert, key)
    folder = station.folder
    with station:
        rc, page = curl(base + "/", cert, accept="text/html")
        assert rc == 0 and page.startswith(b"<!DOCTYPE html>"), "page: rc %d %r" % (rc, page[:80])
        rc, body = curl(base + "/status.json", cert)
        assert rc == 0 and json.loads(body).get("onAir"), "status: rc %d %r" % (rc, body[:80])
        rc, body = curl(base + "/listen.m3u", cert)
        assert rc == 0 and (base + "/stream.mp3").encode() in body, "playlist %r" % body
        assert (base + "/stream.opus").encode() in body, "playlist %r" % body
        # The streams: each read for a few seconds (curl's time-out ends it: rc 28).
        # (The variable-rate codecs spend little on the test tones.)
        for path, codec, least in (("/stream.mp3", "mp3", 16000), ("/stream.opus", "opus", 2000),
                                   ("/stream.aac", "aac", 4000),
                                   ("/stream-low.mp3", "mp3", 8000)):
            out = folder / ("got" + path.replace("/", "_"))
            rc, _ = curl(base + path, cert, seconds=4, out=out)
            assert rc == 28 and out.stat().st_size > least, \
                "%s: rc %d, %d bytes" % (path, rc, out.stat().st_size if out.exists() else 0)
            assert ffprobe_codec(out) == codec, "%s read as %r" % (path, ffprobe_codec(out))
        # Windows Media players speak no TLS: the secure port does not hand them the stream.
        run = subprocess.run(["curl", "-sS", "--cacert", str(cert), "-m", "5", "-o", "/dev/null",
                              "-w", "%{http_code}", base + "/"], capture_output=True, timeout=30)
        assert run.stdout == b"404", "a bare request answered %r" % run.stdout
        assert plain_serves(station), "the plain port stopped serving"

        # Sends the socket takes only in part go on with exactly the bytes that were left.
        for icy in (False, True):
            audio, titles = read_slowly(port, cert, icy)
            frames = mp3_frames_chain(audio)
            assert frames > 200, "icy %s: only %d whole frames in a row" % (icy, frames)
            assert not icy or any(b"StreamTitle=" in t for t in titles), "no title block"

        # Only TLS 1.2 and newer: a client that offers no more than 1.1 is refused.
        for version, accepted in (("-tls1_1", False), ("-tls1_2", True), ("-tls1_3", True)):
            run = subprocess.run(
                ["openssl", "s_client", version, "-cipher", "DEFAULT@SECLEVEL=0",
                 "-CAfile", str(cert), "-verify_return_error", "-connect",
                 "127.0.0.1:%d" % port],
                input=b"", capture_output=True, timeout=30)
            assert (run.returncode == 0) == accepted, "%s: rc %d %s" % (
                version, run.returncode, run.stderr.decode(errors="replace")[-300:])
    print("serves: page, status, playlist and streams over TLS; old protocols refused")


def check_bad_files(program, work):
    cert, key = make_certificate(work / "good", "127.0.0.1")
    other_cert, other_key = make_certificate(work / "other", "other")
    garbage = work / "garbage.pem"
    garbage.write_text("not a certificate\n")
    missing = work / "missing.pem"
    locked_key = work / "locked.key"
    subprocess.run(["openssl", "pkey", "-in", str(key), "-aes256", "-passout", "pass:secret",
                    "-out", str(locked_key)], check=True, capture_output=True, timeout=30)
    cases = [
        ("missing certificate", missing, key, missing),
        ("certificate that is no PEM", garbage, key, garbage),
        ("key that is no PEM", cert, garbage, garbage),
        ("key of another certificate", cert, other_key, other_key),
        ("key under a pass phrase", cert, locked_key, locked_key),
    ]
    for i, (name, use_cert, use_key, named) in enumerate(cases):
        station, _, port = secure_station(program, work, "bad%d" % i, use_cert, use_key)
        folder = station.folder
        with station:
            errors = (folder / "stderr.txt").read_text(errors="replace")
            message = "HTTPS не включён: не удалось прочитать файл %s" % named
            assert message in errors, "%s: stderr %r" % (name, errors[-500:])
            report = (folder / "report.txt").read_bytes().decode("cp1251")
            assert message in report, "%s: not in the report" % name
            assert plain_serves(station), "%s: the plain port does not serve" % name
            rc, _ = curl("https://127.0.0.1:%d/status.json" % port, cert, seconds=5)
            assert rc != 0, "%s: the secure port serves" % name
    # The secure port taken by another program: told as well, and the plain port serves.
    with socket.socket() as taken:
        taken.bind(("", 0))
        taken.listen()
        port = taken.getsockname()[1]
        folder = work / "taken"
        folder.mkdir()
        installation = ["[Tls]", "Port=%d" % port, "Certificate=%s" % cert, "Key=%s" % key]
        with listen_fixture.StationFixture(program, folder, installation) as station:
            message = "HTTPS не включён: порт %d не открыт" % port
            wait_for("the closed port in the report", lambda: message in (
                folder / "report.txt").read_bytes().decode("cp1251"), 20)
            assert plain_serves(station), "a taken secure port stopped the plain one"
    print("bad files: each named on start-up, the plain port serves on")


def check_reload(program, work):
    cert, key = make_certificate(work / "first", "127.0.0.1")
    new_cert, new_key = make_certificate(work / "second", "127.0.0.1")
    live = work / "live"
    live.mkdir()
    live_cert, live_key = live / "fullchain.pem", live / "privkey.pem"
    live_cert.write_bytes(cert.read_bytes())
    live_key.write_bytes(key.read_bytes())
    station, base, _ = secure_station(program, work, "reload", live_cert, live_key)
    folder = station.folder
    with station:
        # A listener that plays through the reload.
        heard = folder / "heard.mp3"
        listener = subprocess.Popen(
            ["curl", "-sS", "--cacert", str(cert), "-m", "60", "-o", str(heard),
             base + "/stream.mp3"], stderr=subprocess.PIPE)
        try:
            wait_for("the listener's first bytes",
                     lambda: heard.exists() and heard.stat().st_size > 0, 20)
            # As a renewal does: the new files take the old names.
            for source, target in ((new_cert, live_cert), (new_key, live_key)):
                staged = target.with_suffix(".new")
                staged.write_bytes(source.read_bytes())
                os.replace(staged, target)
            station.process.send_signal(signal.SIGHUP)
            wait_for("the reload in the report", lambda: "Сертификат HTTPS перечитан" in (
                folder / "report.txt").read_bytes().decode("cp1251"), 20)
            rc, body = curl(base + "/status.json", new_cert)
            assert rc == 0 and json.loads(body).get("onAir"), "new certificate: rc %d" % rc
            rc, _ = curl(base + "/status.json", cert)
            assert rc == 60, "the old certificate is still served to new connections (rc %d)" % rc
            # The listener of before still plays: its bytes keep coming.
            size = heard.stat().st_size
            wait_for("the listener to get more", lambda: heard.stat().st_size > size + 16000, 20)
            assert listener.poll() is None, "the listener was dropped: %r" % (
                listener.stderr.read(),)
            assert station.process.poll() is None, "the station ended on SIGHUP"
        finally:
            listener.kill()
            listener.wait(10)
        # A reload that fails keeps the certificate in force.
        live_key.write_text("broken\n")
        station.process.send_signal(signal.SIGHUP)
        wait_for("the failed reload in the report", lambda: (
            "Сертификат HTTPS не обновлён: не удалось прочитать файл %s" % live_key) in (
            folder / "report.txt").read_bytes().decode("cp1251"), 20)
        rc, _ = curl(base + "/status.json", new_cert)
        assert rc == 0, "a failed reload broke the secure port (rc %d)" % rc
    print("reload: new connections get the new certificate, the listener plays on")


def check_stalled_handshakes(program, work):
    cert, key = make_certificate(work / "stall", "127.0.0.1")
    # Loopback is no admin address here, so it gets the per-address limit of two.
    station, base, port = secure_station(
        program, work, "stalled", cert, key,
        ["[Station]", "ConnectionsPerAddress=2", "AdminAddresses=192.0.2.1"])
    hello = ssl.MemoryBIO(), ssl.MemoryBIO()
    client = ssl.create_default_context().wrap_bio(*hello, server_hostname="127.0.0.1")
    try:
        client.do_handshake()
    except ssl.SSLWantReadError:
        pass
    client_hello = hello[1].read()
    with station:
        # One connection silent, one that trickles its hello and never ends it.
        silent = socket.create_connection(("127.0.0.1", port), timeout=20)
        trickling = socket.create_connection(("127.0.0.1", port), timeout=20)
        opened = time.monotonic()
        stop = threading.Event()

        def trickle():
            for byte in client_hello[:-1]:
                if stop.wait(0.3):
                    return
                try:
                    trickling.send(bytes([byte]))
                except OSError:
                    return
        feeder = threading.Thread(target=trickle, daemon=True)
        feeder.start()
        try:
            time.sleep(0.5)
            rc, _ = curl(base + "/status.json", cert, seconds=5)
            assert rc != 0, "a third connection was taken past the per-address limit"
            for name, s in (("silent", silent), ("trickling", trickling)):
                try:
                    while s.recv(4096):
                        pass
                except (ConnectionResetError, socket.timeout):
                    pass
                held = time.monotonic() - opened
                assert held < SILENT_DEADLINE_S + CLOSE_MARGIN_S, \
                    "the %s handshake held its place %.1f s" % (name, held)
            rc, body = curl(base + "/status.json", cert)
            assert rc == 0, "the places were not given back (rc %d)" % rc
        finally:
            stop.set()
            feeder.join(5)
            silent.close()
            trickling.close()
    print("stalled handshakes: closed at the silent deadline, their places given back")


# The flood's host may start its burst of sessions and then a few a second (the station's
# default of 16 connections a host: 32 at once, then 4 a second); a margin for the timing.
FLOOD_SECONDS = 6
FLOOD_ALLOWED = 32 + 4 * FLOOD_SECONDS + 16


def handshake_loop(port, cert, seconds, counts):
    """Full TLS handshakes from 127.0.0.1, one after another, for seconds: (done, refused)
    added to counts."""
    context = ssl.create_default_context(cafile=str(cert))
    context.options |= ssl.OP_NO_TICKET  # every one a full handshake
    done = refused = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as raw:
                with context.wrap_socket(raw, server_hostname="127.0.0.1"):
                    done += 1
        except (OSError, ssl.SSLError):
            refused += 1
    counts.put((done, refused))


def cpu_seconds(pid):
    fields = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def listen_from(address, port, cert, stop, heard):
    """A TLS listener of /stream.mp3 from the loopback address given, in a thread of its own,
    until stop is set or the station closes it; heard(n) for each n bytes received."""
    context = ssl.create_default_context(cafile=str(cert))
    raw = socket.socket()
    raw.bind((address, 0))
    raw.settimeout(10)
    raw.connect(("127.0.0.1", port))
    listener = context.wrap_socket(raw, server_hostname="127.0.0.1")
    listener.sendall(b"GET /stream.mp3 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")

    def run():
        with listener:
            while not stop.is_set():
                try:
                    piece = listener.recv(65536)
                except (OSError, ssl.SSLError):
                    return
                if not piece:
                    return
                heard(len(piece))
    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    return thread


def check_handshake_flood(program, work):
    import multiprocessing
    cert, key = make_certificate(work / "flood-tls", "127.0.0.1")
    # Loopback is no admin address here, so the per-address limits apply to it.
    station, base, port = secure_station(program, work, "flood", cert, key,
                                         ["[Station]", "AdminAddresses=192.0.2.1"])
    with station:
        # A listener from another loopback address, playing before the flood begins.
        received = []  # (time, bytes)
        stop = threading.Event()
        reader = listen_from("127.0.0.2", port, cert, stop,
                             lambda n: received.append((time.monotonic(), n)))
        time.sleep(3)  # past the first burst
        counts = multiprocessing.Queue()
        cpu_before = cpu_seconds(station.process.pid)
        began = time.monotonic()
        floods = [multiprocessing.Process(target=handshake_loop,
                                          args=(port, cert, FLOOD_SECONDS, counts))
                  for _ in range(4)]
        for f in floods:
            f.start()
        try:
            time.sleep(1)
            # A new connection from the other address is served meanwhile.
            run = subprocess.run(["curl", "-sS", "--cacert", str(cert), "-m", "10",
                                  "--interface", "127.0.0.2", base + "/status.json"],
                                 capture_output=True, timeout=40)
            assert run.returncode == 0 and json.loads(run.stdout).get("onAir"), \
                "a connection from another address during the flood: rc %d %r" % (
                    run.returncode, run.stderr[-200:])
        finally:
            for f in floods:
                f.join(FLOOD_SECONDS + 30)
        ended = time.monotonic()
        cpu = (cpu_seconds(station.process.pid) - cpu_before) / (ended - began)
        done = refused = 0
        for _ in floods:
            d, r = counts.get(timeout=10)
            done += d
            refused += r
        time.sleep(1)
        stop.set()
        reader.join(10)
        heard = sum(n for at, n in received if began + 1 <= at <= ended)
        rate = heard / (ended - began - 1)
        print("flood: %d handshakes done, %d refused in %.1f s; the station used %.0f%% of a core;"
              " the other listener got %.0f bytes/s" % (done, refused, ended - began, cpu * 100,
                                                        rate))
        assert refused > 0, "the flood was never refused (%d handshakes)" % done
        assert done <= FLOOD_ALLOWED, "%d handshakes from one host in %d s" % (done, FLOOD_SECONDS)
        # 128 kbit/s is 16,000 bytes a second; it comes in half-second batches.
        assert rate > 12000, "the other listener got only %.0f bytes/s" % rate
        report = (station.folder / "report.txt").read_bytes().decode("cp1251", errors="replace")
        assert "слишком часто открываются новые HTTPS-соединения" in report, report[-600:]
    print("flood: one host's handshakes held to its share; the other listener played on")


def tone_power(samples, hz, rate):
    """The power of one frequency in mono float samples (Goertzel)."""
    w = 2 * math.pi * hz / rate
    a = b = 0.0
    for x in samples:
        a, b = x + 2 * math.cos(w) * a - b, a
    return a * a + b * b - 2 * math.cos(w) * a * b


def heard_tones(base, cert, folder, rate=8000):
    """What an MP3 listener who comes now hears in its first seconds, as the power of the
    presenter's tone and of the playlist's two."""
    out = folder / "heard_live.mp3"
    curl(base + "/stream.mp3", cert, seconds=3, out=out)
    pcm = subprocess.run(["ffmpeg", "-v", "quiet", "-i", str(out), "-ac", "1", "-ar", str(rate),
                          "-f", "f32le", "-"], capture_output=True, timeout=60).stdout
    samples = array.array("f", pcm[:len(pcm) // 4 * 4])[-rate // 2:]
    return (tone_power(samples, 1000, rate),
            tone_power(samples, 440, rate) + tone_power(samples, 660, rate))


def check_live_source(program, work):
    cert, key = make_certificate(work / "presenter", "127.0.0.1")
    station, base, port = secure_station(program, work, "live", cert, key)
    folder = station.folder
    # A plain password in [Live] is read (and goes back protected).
    with open(folder / "options.ini", "ab") as options:
        options.write(b"[Live]\r\nEnabled=1\r\nPresenters=1\r\nPresenter1=anna\r\n"
                      b"Password1=secret\r\n")
    tone = folder / "live.mp3"
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                    "sine=frequency=1000:duration=12:sample_rate=44100", "-ac", "2", "-c:a",
                    "libmp3lame", "-b:a", "128k", "-y", str(tone)],
                   check=True, capture_output=True, timeout=60)
    with station:
        source = subprocess.Popen(
            ["ffmpeg", "-v", "error", "-re", "-i", str(tone), "-c", "copy", "-content_type",
             "audio/mpeg", "-tls", "1", "-f", "mp3",
             "icecast://anna:secret@127.0.0.1:%d/live" % port],
            stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            wait_for("the presenter in the report", lambda: "Прямой эфир: anna подключен" in (
                folder / "report.txt").read_bytes().decode("cp1251"), 20)
            time.sleep(1.5)
            live, playlist = heard_tones(base, cert, folder)
            assert live > 10 * playlist, "the presenter is not on air (%g against %g)" % (
                live, playlist)
            source.wait(30)
            assert source.returncode == 0, "the source client failed: %r" % (
                source.stderr.read()[-300:],)
            wait_for("the playlist back", lambda: "Прямой эфир: anna отключен" in (
                folder / "report.txt").read_bytes().decode("cp1251"), 20)
            live, playlist = heard_tones(base, cert, folder)
            assert playlist > 10 * live, "the playlist did not come back"
        finally:
            source.kill()
            source.wait(10)
    print("live source: a presenter over TLS is on air, the playlist comes back after")


def check_browser(program, work):
    try:
        import listen_page_test
    except SystemExit:
        print("browser: skipped (python3-selenium is missing)")
        return
    import shutil
    if not (shutil.which(listen_page_test.CHROMIUM) and shutil.which(listen_page_test.DRIVER)):
        print("browser: skipped (Chromium or its driver is missing)")
        return
    cert, key = make_certificate(work / "browser", "127.0.0.1")
    station, base, _ = secure_station(program, work, "page", cert, key)
    with station:
        listen_page_test.check(
            base, listen_fixture.HOSTILE_NAME,
            browser_args=["--ignore-certificate-errors-spki-list=" + spki_hash(cert)])
    print("browser: the listen page on the secure port plays")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--station", required=True, help="tonwell-station")
    parser.add_argument("--only",
                        help="run one check: serves, bad, reload, stalled, flood, live, "
                             "browser")
    args = parser.parse_args()
    checks = {"serves": check_serves, "bad": check_bad_files, "reload": check_reload,
              "stalled": check_stalled_handshakes, "flood": check_handshake_flood,
              "live": check_live_source,
              "browser": check_browser}
    for name, run in checks.items():
        if args.only and args.only != name:
            continue
        with tempfile.TemporaryDirectory() as work:
            run(args.station, Path(work))
    return 0


if __name__ == "__main__":
    sys.exit(main())
