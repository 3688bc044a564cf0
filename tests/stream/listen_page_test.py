#!/usr/bin/python3
"""The listen page in headless Chromium: it plays the stream, follows the track, shows
station texts as text, shows the station off air when it goes and plays again when it is back.

  listen_page_test.py --base-url http://127.0.0.1:1620 [--expect-name NAME]
      against a running station;
  listen_page_test.py --render PATH/tw_render_listen_page
      against the stand-in server of listen_fixture.py, serving the product's page;
  listen_page_test.py --station PATH/tonwell-station
      against the station program itself, started headless with two tracks.

Exits 77 (skipped) when Chromium, its driver or Selenium is missing.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(SKIP)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listen_fixture import wait_for  # noqa: E402


def browser(profile, extra_args=()):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    # Chromium's sandbox cannot run as root; for any other user it stays on.
    sandbox = ("--no-sandbox",) if os.geteuid() == 0 else ()
    for arg in ("--headless=new", *sandbox, "--disable-gpu", "--disable-dev-shm-usage",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio",
                "--no-first-run", "--disable-extensions", "--user-data-dir=" + profile,
                *extra_args):
        options.add_argument(arg)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def advancing(driver):
    """Whether the audio element plays: its time moves on over a second and a half."""
    script = ("var a = document.getElementById('player');"
              "return a.paused || a.error ? -1 : a.currentTime;")
    t0 = driver.execute_script(script)
    time.sleep(1.5)
    t1 = driver.execute_script(script)
    return t0 >= 0 and t1 > t0 + 0.5


def check(base_url, expect_name, outages=(), expect_history=False, browser_args=()):
    """outages: pairs of (name, take the station down, bring it back). expect_history: the
    server keeps a history of what it played (the station does, the stand-in does not).
    browser_args: more of Chromium's switches."""
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile, browser_args)
        try:
            driver.set_page_load_timeout(30)
            driver.get(base_url + "/")
            # As written, not as styled (the on-air label is shown in capitals).
            text = lambda element_id: driver.execute_script(
                "return document.getElementById(arguments[0]).textContent;", element_id)

            # Station texts are text: the name reads as written, no markup of it ran or exists.
            if expect_name is not None:
                assert text("name") == expect_name, "name shown as %r" % text("name")
            assert driver.execute_script("return window.__injected === undefined"), \
                "a station text ran as script"
            scripts = driver.execute_script("return document.scripts.length")
            assert scripts == 1, "%d scripts on the page" % scripts
            assert not driver.find_elements(
                By.CSS_SELECTOR, "#station img:not(#chart), #station b"), \
                "a station text became an element"

            # Play: the audio element's time advances.
            driver.find_element(By.ID, "play").click()
            wait_for("the audio to play past 1 s", lambda: driver.execute_script(
                "var a = document.getElementById('player');"
                "return !a.paused && a.currentTime > 1.0;"), 30)
            assert advancing(driver), "currentTime stood still"
            error = driver.execute_script(
                "var e = document.getElementById('player').error; return e && e.code;")
            assert not error, "the audio element failed: %r" % error

            # The now-playing text follows the status.
            first = text("title")
            wait_for("the title to change from %r" % first,
                     lambda: text("title") != first and text("title"), 20)
            listeners = text("listeners")
            assert listeners.isdigit() and int(listeners) >= 1, "listeners %r" % listeners
            # Still text after the refresh, not markup.
            if expect_name is not None:
                assert text("name") == expect_name
            assert driver.execute_script("return window.__injected === undefined")

            # Off air and back: the page tells it, keeps asking, and plays again by itself.
            for name, down, up in outages:
                down()
                wait_for("the page to show the station off air (%s)" % name,
                         lambda: text("onair") == "Эфир не идёт", 30)
                assert text("title") == "", "the last title still shown: %r" % text("title")
                assert text("play") == "Стоп", "the listener's wish to listen was forgotten"
                up()
                wait_for("the page to show the station on air again (%s)" % name,
                         lambda: text("onair") == "Сейчас в эфире" and text("title"), 30)
                wait_for("the audio to play again (%s)" % name, lambda: advancing(driver), 45)

            # "Недавно в эфире": the tracks the station played, as text, and its day's chart.
            if expect_history:
                wait_for("the tracks played last", lambda: driver.find_elements(
                    By.CSS_SELECTOR, "#recent li"), 40)
                recent = driver.find_element(By.ID, "recent").text
                assert "Утро" in recent or "Вечер" in recent, "recent tracks %r" % recent
                assert driver.execute_script(
                    "var c = document.getElementById('chart');"
                    "return c.complete && c.naturalWidth > 0 && !c.hidden;"), \
                    "the listener chart is not shown"
                assert driver.execute_script("return window.__injected === undefined")
        finally:
            driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--base-url")
    parser.add_argument("--expect-name")
    parser.add_argument("--render", help="tw_render_listen_page: run the stand-in server")
    parser.add_argument("--station", help="tonwell-station: start a station and test it")
    args = parser.parse_args()
    for path in (CHROMIUM, DRIVER):
        if not shutil.which(path):
            print("skipped: %s is missing" % path)
            return SKIP
    sys.path.insert(0, __file__.rsplit("/", 1)[0])
    import listen_fixture
    if args.render:
        with tempfile.TemporaryDirectory() as folder, \
                listen_fixture.FixtureServer(args.render, folder) as server:
            def state(name):
                return lambda: setattr(server, "state", name)
            check(server.base_url, listen_fixture.HOSTILE_NAME,
                  [("the status fails, the stream is cut", state("down"), state("on")),
                   ("the status says off air", state("off"), state("on"))])
    elif args.station:
        with tempfile.TemporaryDirectory() as folder, \
                listen_fixture.StationFixture(args.station, folder) as station:
            check(station.base_url, listen_fixture.HOSTILE_NAME,
                  [("the station restarted", station.stop, station.start)],
                  expect_history=True)
    elif args.base_url:
        check(args.base_url.rstrip("/"), args.expect_name)
    else:
        parser.error("give --base-url, --render or --station")
    print("listen page: plays, follows the track, shows texts as text, recovers after off air")
    return 0


if __name__ == "__main__":
    sys.exit(main())
