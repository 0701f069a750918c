#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The whole system: the game built against a portal on this machine, tankrusch-portal on
SQLite behind a proxy that fails on purpose, the real game played under Xvfb until it is over
with a score, the score registered through the game's own dialog (after an unknown account
and a wrong password, and once more after its answer was lost), the game's
record replayed by the portal to that very score (and, exported, by tankrusch-sim), and the
score found on the portal's list in a real browser.

    xvfb-run -a system_test.py --source DIR --game-build DIR --portal PROGRAM --output DIR

The portal's port is built into the game, so the game is built here for a port that is free
now: the port of the last build when it still is, so that a second run rebuilds nothing.
"""

import argparse
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import time
import unittest
import urllib.parse
import urllib.request

from selenium.webdriver.common.by import By

import checkers
import harness
from game import Game, score_of

ARGS = None
EMAIL = "spelare@example.se"
PASSWORD = "GurkaTraktor47"
NAME = "Systemtestaren"
FAULTS = ["/r0002.asp=pass,pass,forward-504", "/r0002-record=status:503:1,reset"]


def ephemeral_ports():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = f.read().split()
        return range(int(low), int(high) + 1)
    except (OSError, ValueError):
        return range(32768, 61000)


def built_port(build):
    try:
        cache = (build / "CMakeCache.txt").read_text()
    except OSError:
        return None
    found = re.search(r"^TANKRUSCH_PORTAL_PORT:STRING=(\d+)$", cache, re.MULTILINE)
    return int(found.group(1)) if found else None


def choose_port(build, avoid=()):
    """The last build's port when it is free, else a free one outside the range the
    system hands out to outgoing connections (so none of those takes it meanwhile)."""
    last = built_port(build)
    if last and last not in avoid and harness.port_is_free(last):
        return last
    ephemeral = ephemeral_ports()
    for _ in range(200):
        port = random.randint(20000, 32000)
        if port not in ephemeral and port not in avoid and harness.port_is_free(port):
            return port
    raise harness.SetupError("no free port for the portal")


def build_game(build, port):
    """The game for a portal on 127.0.0.1:port, in its own build folder; its path."""
    configure = ["cmake", "-S", ARGS.source, "-B", str(build), "-G", "Ninja",
                 "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF",
                 "-DTANKRUSCH_BUILD_BENCHMARKS=OFF", f"-DTANKRUSCH_FIELD_KEY={ARGS.field_key}",
                 "-DTANKRUSCH_PORTAL_HOST=127.0.0.1", f"-DTANKRUSCH_PORTAL_PORT={port}"]
    for command in (configure, ["cmake", "--build", str(build), "--target", "tankrusch",
                                "-j", "6"]):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            raise harness.SetupError(f"{' '.join(command[:3])} failed:\n"
                                     f"{(done.stdout + done.stderr)[-3000:]}")
    return build / "bin" / "tankrusch"


class WholeSystem(unittest.TestCase):
    def setUp(self):
        self.output = pathlib.Path(ARGS.output)
        shutil.rmtree(self.output, ignore_errors=True)  # the database of an earlier run
        self.output.mkdir(parents=True)
        build = pathlib.Path(ARGS.game_build)
        tried = []
        # The port is free when chosen but may be taken while the game builds: then again.
        for _ in range(3):
            port = choose_port(build, tried)
            tried.append(port)
            self.program = build_game(build, port)
            # Scores list only once the replay of their game's record has verified them.
            self.portal = harness.Portal(ARGS.portal, self.output / "portal", ARGS.field_key,
                                         require_record=True)
            self.portal.start()
            # The game talks to the portal through a proxy that fails on purpose: the score's
            # answer is lost once after the portal took it, the record meets a busy portal
            # and a reset connection before it arrives.
            try:
                self.proxy = harness.FaultProxy(
                    pathlib.Path(ARGS.source) / "tests" / "portal" / "fault_proxy.py", port,
                    self.portal.port, self.output, FAULTS)
                self.game_port = port
                break
            except harness.SetupError:
                self.portal.stop()
                if harness.port_is_free(port):
                    raise
        else:
            raise harness.SetupError(f"the ports {tried} were all taken before the portal ran")
        self.addCleanup(self.portal.stop)
        self.addCleanup(self.proxy.stop)
        day = lambda offset: time.strftime("%Y-%m-%d", time.gmtime(time.time() + offset * 86400))
        self.portal.run("competition", "new", "Systemtävlingen", "--start", day(-1), "--end",
                        day(1))
        self.portal.run("builds", "add", str(self.program))
        self.portal.run("accounts", "add", EMAIL, "--name", NAME, "--confirmed",
                        stdin=PASSWORD + "\n")
        checkers.require()
        self.browser = harness.Browser(self.output)
        self.addCleanup(self.browser.quit)

    def test_a_played_score_is_registered_through_the_game_and_listed(self):
        game = Game(self.program, self.output / "game")
        self.addCleanup(game.close)
        started = time.monotonic()
        game.play_until_over(300)
        print(f"the game was over after {time.monotonic() - started:.0f} s", flush=True)
        game.screenshot(self.output / "game-over.png")
        dialog = game.open_registration()
        score = score_of(game.title(dialog))
        self.assertGreater(score, 0)

        game.register(dialog, "okand@example.se", PASSWORD)
        self.assertEqual(game.wait_for_page(1, 30), self.game_url("/reg2.htm"))
        game.screenshot(self.output / "game-retry.png")

        game.register(dialog, EMAIL, "fel-lösenord")
        reset_page = game.wait_for_page(2, 30)
        self.assertEqual(reset_page, self.game_url(
            "/getpass.htm?mail=" + urllib.parse.quote(EMAIL, safe="-_.~")))

        # The portal takes the score, but its answer is lost on the way: the dialog stays,
        # still sending, and OK again gets the portal's "0" for the same body.
        game.register(dialog, EMAIL, PASSWORD)
        self.proxy.wait_for_requests("/r0002.asp", 3, 30)
        self.wait_for_log("POST /r0002.asp 200", 30, count=3)  # the portal took it
        time.sleep(1)  # the proxy's 504 reaches the game
        self.assertTrue(game.has_window("^Registrera din po"), "no answer: the dialog waits")
        game.keys(dialog, "Return")
        again = game.wait_for_window("^Spela Igen$", 30)
        self.assertEqual(game.opened_pages(), [self.game_url("/reg2.htm"), reset_page],
                         "an accepted score opens no page")
        self.assertEqual(len(self.proxy.requests("/r0002.asp")), 4)

        # The record goes on in the background while the question waits: 503, then a reset
        # two seconds later, then four seconds on, delivered.
        records = self.proxy.wait_for_requests("/r0002-record", 3, 30)
        self.assertGreaterEqual(records[1] - records[0], 1.9)
        self.assertGreaterEqual(records[2] - records[1], 3.9)
        self.wait_for_log("POST /r0002-record 200", 30)  # answered: nothing left to send
        game.keys(again, "Escape")  # "Nej": the program ends
        self.assertEqual(game.exit_status(10), 0)
        self.assertEqual(len(self.proxy.requests("/r0002-record")), 3)

        score_id = self.wait_until_verified(score, 60)
        record = self.output / "game.rec"
        record.write_bytes(self.portal.run_bytes("scores", "record", score_id))
        replayed = subprocess.run([ARGS.sim, "--record", str(record)], capture_output=True,
                                  text=True, timeout=120)
        self.assertEqual(replayed.returncode, 0, replayed.stderr)
        last = replayed.stdout.strip().splitlines()[-1]
        self.assertIn(f'"score":{score},', last, "the exported record replays to the score")

        self.browser.open(self.portal.url("/"), "system-list")
        rows = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                for row in self.browser.driver.find_elements(By.CSS_SELECTOR,
                                                              "table.lista tbody tr")]
        self.assertEqual([row[1:3] for row in rows], [[NAME, str(score)]],
                         self.portal.run("scores", "list"))
        self.check_page("/")

        # Its video, once rendered: a 4:3 box showing the first frame the video draws.
        video_page = f"/spelet?score={score_id}"
        deadline = time.monotonic() + 120
        while f'href="{video_page}"' not in self.portal.get("/")[1]:
            self.assertLess(time.monotonic(), deadline, "no video within 120 s")
            time.sleep(0.5)
        self.browser.open(self.portal.url(video_page), "system-video")
        self.browser.screenshot("system-video-phone", width=390)
        self.check_page(video_page)
        box = self.browser.driver.find_element(By.CSS_SELECTOR, "video.spelet")
        self.assertAlmostEqual(box.size["width"] / box.size["height"], 4 / 3, delta=0.01)
        poster = box.get_attribute("poster")
        self.assertEqual(poster, self.portal.url(f"/spelet.png?score={score_id}"))
        with urllib.request.urlopen(poster, timeout=120) as answer:
            self.assertEqual(answer.headers["Content-Type"], "image/png")
            self.assertTrue(answer.read().startswith(b"\x89PNG\r\n\x1a\n"))

        # The page the game opened for the wrong password: the address is filled in.
        self.browser.open(reset_page, "system-getpass")
        field = self.browser.driver.find_element(By.ID, "email")
        self.assertEqual(field.get_attribute("value"), EMAIL)


    def check_page(self, path):
        """The validator finds nothing in the page as sent, nor axe-core in the page shown."""
        status, markup = self.portal.get(path)
        self.assertEqual(checkers.validate(markup, path), [])
        self.assertEqual(checkers.accessibility(self.browser.driver), [])

    def wait_for_log(self, text, seconds, count=1):
        deadline = time.monotonic() + seconds
        while self.portal.log().count(text) < count:
            if time.monotonic() > deadline:
                self.fail(f"no {text!r} in the portal's log within {seconds} s:\n"
                          f"{self.portal.log()[-3000:]}")
            time.sleep(0.1)

    def game_url(self, path):
        """An address as the game opens it: on the port it was built for, the proxy's."""
        return f"http://127.0.0.1:{self.game_port}{path}"

    def wait_until_verified(self, score, seconds):
        """The id of the stored score once its replay has verified it."""
        deadline = time.monotonic() + seconds
        while True:
            listing = self.portal.run("scores", "list")
            for line in listing.splitlines()[1:]:
                cells = line.split("\t")
                if cells[2] == str(score) and cells[-1] == "verified by replay":
                    return cells[0]
            if time.monotonic() > deadline:
                self.fail(f"score {score} was not verified by replay within {seconds} s:\n"
                          f"{listing}\n{self.portal.log()[-3000:]}")
            time.sleep(0.5)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--game-build", required=True)
    parser.add_argument("--portal", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--field-key", default="5A17C3E98B2D064F")
    ARGS, rest = parser.parse_known_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("system_test.py: no X display; run it under xvfb-run -a")
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
