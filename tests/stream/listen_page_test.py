#!/usr/bin/python3
"""The listen page in headless Chromium: it plays the stream, follows the track and shows
station texts as text.

  listen_page_test.py --base-url http://127.0.0.1:1620 [--expect-name NAME]
      against a running station;
  listen_page_test.py --render PATH/tw_render_listen_page
      against the stand-in server of listen_fixture.py, serving the product's page;
  listen_page_test.py --station PATH/tonwell-station
      against the station program itself, started headless with two tracks.

Exits 77 (skipped) when Chromium, its driver or Selenium is missing.
"""

import argparse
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


def wait_for(what, predicate, timeout_s):
    end = time.monotonic() + timeout_s
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout_s, what))
        time.sleep(0.2)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio",
                "--no-first-run", "--disable-extensions", "--user-data-dir=" + profile):
        options.add_argument(arg)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def check(base_url, expect_name):
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            driver.set_page_load_timeout(30)
            driver.get(base_url + "/")
            text = lambda element_id: driver.find_element(By.ID, element_id).text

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
            t0 = driver.execute_script("return document.getElementById('player').currentTime")
            time.sleep(1.5)
            t1 = driver.execute_script("return document.getElementById('player').currentTime")
            assert t1 > t0 + 0.5, "currentTime stood still: %.2f then %.2f" % (t0, t1)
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
            check(server.base_url, listen_fixture.HOSTILE_NAME)
    elif args.station:
        with tempfile.TemporaryDirectory() as folder, \
                listen_fixture.StationFixture(args.station, folder) as station:
            check(station.base_url, listen_fixture.HOSTILE_NAME)
    elif args.base_url:
        check(args.base_url.rstrip("/"), args.expect_name)
    else:
        parser.error("give --base-url, --render or --station")
    print("listen page: plays, follows the track, shows texts as text")
    return 0


if __name__ == "__main__":
    sys.exit(main())
