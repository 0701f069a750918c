#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game in the browser: /spela of tankrusch-portal in headless Chromium. The page loads
the WebAssembly build, draws the first frame, the arrow keys drive the truck, the menu opens
the game's own dialogs, and keys held are released when the page loses the focus. The page's
headers let it, and only it, run scripts and WebAssembly.

    play_test.py --portal PROGRAM --output FOLDER [--field-key HEX] [unittest options]
"""

import argparse
import pathlib
import shutil
import sys
import time
import unittest
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import harness

ARGS = None
EMAIL = "webbspelare@example.se"
NAME = "Webbspelaren"
PASSWORD = "GurkaTraktor47"
BUSY_EMAIL = "upptagen@example.se"
BUSY_NAME = "Tålamodet"
LEAVING_EMAIL = "brattom@example.se"
LEAVING_NAME = "Bråttom"

# Rows of the frame that hold the truck (the ground line's band), in game pixels.
TRUCK_ROWS = (255, 290)

CANVAS_BAND = """
const canvas = document.getElementById("tankrusch-canvas");
if (!canvas) return null;
const [top, bottom] = arguments;
return Array.from(canvas.getContext("2d").getImageData(0, top, 400, bottom - top).data);
"""


def headers(portal, path):
    with urllib.request.urlopen(portal.url(path), timeout=30) as answer:
        return answer.status, answer.headers, answer.read()


class PlayPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A fresh database every run: the account below is made anew.
        shutil.rmtree(f"{ARGS.output}/portal", ignore_errors=True)
        cls.portal = harness.Portal(ARGS.portal, f"{ARGS.output}/portal", ARGS.field_key,
                                    require_record=True).start()
        try:
            day = lambda offset: time.strftime("%Y-%m-%d",
                                               time.gmtime(time.time() + offset * 86400))
            cls.portal.run("competition", "new", "Webbtävlingen", "--start", day(-1), "--end",
                           day(1))
            cls.portal.run("accounts", "add", EMAIL, "--name", NAME, "--confirmed",
                           stdin=PASSWORD + "\n")
            cls.browser = harness.Browser(f"{ARGS.output}/screens")
        except Exception:
            cls.portal.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.portal.stop()

    def band(self):
        return self.browser.driver.execute_script(CANVAS_BAND, *TRUCK_ROWS)

    def changed_columns(self, before, after):
        """The columns of the band where any pixel differs."""
        width = 400 * 4
        columns = set()
        for i, (a, b) in enumerate(zip(before, after)):
            if a != b:
                columns.add((i % width) // 4)
        return columns

    def open_game(self, origin=None):
        """Opens /spela (of origin, else the portal's own) and waits for the first frame; the
        seconds it took."""
        driver = self.browser.driver
        started = time.monotonic()
        driver.get(f"{origin}/spela" if origin else self.portal.url("/spela"))
        if not driver.find_elements(By.ID, "tankrusch-canvas"):
            self.fail("/spela has no game: the portal was built without the WebAssembly build "
                      "(Emscripten missing: scripts/install-deps web)")
        deadline = started + 20
        while time.monotonic() < deadline:
            band = self.band()
            # A drawn frame is opaque everywhere; a canvas not yet drawn is transparent.
            if band and all(band[i] == 255 for i in range(3, len(band), 4)):
                return time.monotonic() - started
            time.sleep(0.05)
        self.fail("no frame was drawn on the canvas within 20 s; browser log: "
                  f"{driver.get_log('browser') if hasattr(driver, 'get_log') else ''}")

    def hold(self, key, seconds):
        actions = ActionChains(self.browser.driver)
        actions.key_down(key).perform()
        time.sleep(seconds)
        ActionChains(self.browser.driver).key_up(key).perform()

    def test_headers_open_scripts_to_this_page_only(self):
        status, page, body = headers(self.portal, "/spela")
        self.assertEqual(status, 200)
        policy = page["Content-Security-Policy"]
        self.assertIn("script-src 'self' 'wasm-unsafe-eval'", policy)
        self.assertIn("connect-src 'self'", policy)
        self.assertEqual(page["Cache-Control"], "no-store")
        text = body.decode("utf-8")
        self.assertIn('<canvas id="tankrusch-canvas" width="400" height="300">', text)
        self.assertIn("/spela/tankrusch-web.js?v=", text)
        for path in ("/", "/regler.htm", "/reg3.htm", "/spelet"):
            try:
                _, other, _ = headers(self.portal, path)
            except urllib.error.HTTPError as error:
                other = error.headers
            self.assertNotIn("script-src", other["Content-Security-Policy"], path)
            self.assertNotIn("wasm", other["Content-Security-Policy"], path)
        for path, kind in (("/spela/tankrusch-web.wasm", "application/wasm"),
                           ("/spela/tankrusch-web.js", "text/javascript; charset=utf-8"),
                           ("/spela/spela.js", "text/javascript; charset=utf-8"),
                           ("/spela/spela.css", "text/css; charset=utf-8")):
            status, file, body = headers(self.portal, path + "?v=x")
            self.assertEqual(status, 200, path)
            self.assertEqual(file["Content-Type"], kind, path)
            self.assertIn("immutable", file["Cache-Control"], path)
            self.assertGreater(len(body), 0, path)
        _, _, wasm = headers(self.portal, "/spela/tankrusch-web.wasm")
        self.assertEqual(wasm[:4], b"\0asm")

    def test_front_page_links_to_the_game(self):
        driver = self.browser.driver
        driver.get(self.portal.url("/"))
        link = driver.find_element(By.LINK_TEXT, "Spela i webbläsaren")
        self.assertEqual(link.get_attribute("href"), self.portal.url("/spela"))

    def test_first_frame_and_the_arrow_keys_drive_the_truck(self):
        seconds = self.open_game()
        print(f"first frame {seconds:.2f} s after the page was requested", file=sys.stderr)
        self.browser.screenshot("spela")
        canvas = self.browser.driver.find_element(By.ID, "tankrusch-canvas")
        # Whole-number scale, crisp pixels.
        width = float(canvas.value_of_css_property("width").removesuffix("px"))
        self.assertEqual(width % 400, 0)
        self.assertIn(canvas.value_of_css_property("image-rendering"), ("pixelated", "crisp-edges"))

        start = self.band()
        time.sleep(0.3)
        self.assertEqual(self.changed_columns(start, self.band()), set(),
                         "the truck moved with no key down")
        self.hold(Keys.ARROW_RIGHT, 0.8)
        right = self.band()
        moved = self.changed_columns(start, right)
        self.assertTrue(moved, "the truck's rows did not change on the right arrow")
        self.assertGreater(max(moved), 200, "the truck did not reach the right half")
        self.browser.screenshot("spela-right")
        self.hold(Keys.ARROW_LEFT, 0.8)
        left = self.band()
        self.assertTrue(self.changed_columns(right, left), "the left arrow moved nothing")
        self.assertLess(min(self.changed_columns(right, left)), min(moved),
                        "the truck did not drive left")

    def test_keys_held_are_released_when_the_page_loses_the_focus(self):
        self.open_game()
        driver = self.browser.driver
        ActionChains(driver).key_down(Keys.ARROW_RIGHT).perform()
        time.sleep(0.2)
        driver.execute_script("window.dispatchEvent(new Event('blur'));")
        time.sleep(0.3)  # the truck coasts to a stop
        stopped = self.band()
        time.sleep(0.5)
        still = self.band()
        ActionChains(driver).key_up(Keys.ARROW_RIGHT).perform()
        self.assertEqual(self.changed_columns(stopped, still), set(),
                         "the truck drove on after the page lost the focus")

    def test_touch_buttons_drive_the_truck_on_a_device_without_keyboard(self):
        driver = self.browser.driver
        self.open_game()
        self.assertFalse(driver.find_element(By.ID, "tankrusch-touch").is_displayed(),
                         "touch buttons shown with a mouse and keyboard")
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 1})
        try:
            self.open_game()
            buttons = driver.find_elements(By.CSS_SELECTOR, "#tankrusch-touch button")
            self.assertTrue(all(b.is_displayed() for b in buttons) and len(buttons) == 3)
            right = driver.find_element(By.CSS_SELECTOR, "#tankrusch-touch button[data-key='39']")
            start = self.band()
            ActionChains(driver).click_and_hold(right).perform()
            time.sleep(0.8)
            ActionChains(driver).release(right).perform()
            self.browser.screenshot("spela-touch")
            moved = self.changed_columns(start, self.band())
            self.assertTrue(moved and max(moved) > 200, "the right button did not drive right")
            time.sleep(0.4)  # stopped once released
            still = self.band()
            time.sleep(0.4)
            self.assertEqual(self.changed_columns(still, self.band()), set(),
                             "the truck drove on after the button was released")
        finally:
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def test_menu_opens_the_game_rules_in_the_information_dialog(self):
        self.open_game()
        driver = self.browser.driver
        titles = [b.text for b in driver.find_elements(By.CSS_SELECTOR, ".tankrusch-popup-title")]
        self.assertEqual(titles, ["Spel", "Tävling", "Koppla upp"])
        driver.find_element(By.XPATH, "//button[text()='Spel']").click()
        items = [b.text for b in driver.find_elements(By.CSS_SELECTOR, ".tankrusch-menu-item")
                 if b.is_displayed()]
        self.assertEqual(items, ["Starta nytt spel (F1)", "Spelregler", "Avsluta (Alt-F4)"])
        driver.find_element(By.XPATH, "//button[text()='Spelregler']").click()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not driver.find_elements(By.CLASS_NAME,
                                                                       "tankrusch-dialog"):
            time.sleep(0.05)
        caption = driver.find_element(By.CSS_SELECTOR, ".tankrusch-dialog-caption span")
        self.assertEqual(caption.text, "Information")
        text = driver.find_element(By.CSS_SELECTOR, ".tankrusch-dialog textarea")
        self.assertTrue(text.get_attribute("value").strip(), "the rules' text is empty")
        self.browser.screenshot("spela-information")
        before = self.band()
        time.sleep(0.3)
        self.assertEqual(self.changed_columns(before, self.band()), set(),
                         "the game ran on under the dialog")
        driver.find_element(By.XPATH, "//div[@class='tankrusch-dialog']//button[text()='OK']").click()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and driver.find_elements(By.CLASS_NAME,
                                                                   "tankrusch-dialog"):
            time.sleep(0.05)
        self.assertFalse(driver.find_elements(By.CLASS_NAME, "tankrusch-dialog"))

    def wait_for_dialog(self, caption_start, seconds):
        driver = self.browser.driver
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            # Read in one go: a dialog may close between finding and reading an element.
            for caption in driver.execute_script(
                    "return Array.from(document.querySelectorAll("
                    "'.tankrusch-dialog-caption span'), (e) => e.textContent);"):
                if caption.startswith(caption_start):
                    return caption
            time.sleep(0.1)
        self.fail(f"no dialog {caption_start!r} within {seconds} s")

    def dialog_button(self, text):
        return self.browser.driver.find_element(
            By.XPATH, f"//div[@class='tankrusch-dialog']//button[text()='{text}']")

    def play_and_register(self, email, password, origin=None):
        """Plays a game at origin's /spela (the portal's own by default) until it is over and
        registers it for the account; the score registered. window.posted then holds what
        the page posted: address, content type and body of each."""
        self.open_game(origin)
        driver = self.browser.driver
        # What the page posts, as it leaves the page.
        driver.execute_script("""
            window.posted = [];
            const original = window.fetch;
            window.fetch = (address, init) => {
                if (init && init.method === "POST")
                    posted.push({address: String(address), type: init.headers["Content-Type"],
                                 body: Array.from(init.body)});
                return original(address, init);
            };""")
        started = time.monotonic()
        # Every ball launched while the truck drives to the left edge: most fall past it.
        while not driver.find_elements(By.CLASS_NAME, "tankrusch-dialog"):
            if time.monotonic() - started > 300:
                self.fail("the game was not over within 300 s")
            ActionChains(driver).key_up(Keys.ARROW_LEFT).key_down(Keys.SPACE).key_up(
                Keys.SPACE).key_down(Keys.ARROW_LEFT).perform()
            time.sleep(0.3)
        ActionChains(driver).key_up(Keys.ARROW_LEFT).perform()
        print(f"the game was over after {time.monotonic() - started:.0f} s", file=sys.stderr)
        self.assertEqual(self.wait_for_dialog("Registrera", 5), "Registrera")
        self.browser.screenshot("spela-game-over")
        self.dialog_button("Ja").click()
        caption = self.wait_for_dialog("Registrera din po", 10)
        score = int(caption.rsplit("(", 1)[1].rstrip(")"))
        self.assertGreater(score, 0)
        user = driver.find_element(By.CSS_SELECTOR, ".tankrusch-dialog input[type=text]")
        password_field = driver.find_element(By.CSS_SELECTOR,
                                             ".tankrusch-dialog input[type=password]")
        user.clear()
        user.send_keys(email)
        password_field.clear()
        password_field.send_keys(password)
        self.browser.screenshot("spela-register")
        self.dialog_button("OK").click()
        self.assertEqual(self.wait_for_dialog("Spela", 60), "Spela Igen")
        return score

    def wait_until_verified(self, score, seconds):
        """The id of the score once the portal lists it verified by replay."""
        deadline = time.monotonic() + seconds
        while True:
            listing = self.portal.run("scores", "list")
            rows = [line.split("\t") for line in listing.splitlines()[1:]]
            verified = [r[0] for r in rows if r[2] == str(score) and r[-1] == "verified by replay"]
            if verified:
                return verified[0]
            if time.monotonic() > deadline:
                self.fail(f"score {score} was not verified within {seconds} s:\n{listing}\n"
                          f"{self.portal.log()[-3000:]}")
            time.sleep(0.5)

    def assert_listed_verified(self, name, score, seconds=10):
        """The front page lists the score as verified. The list is made again off the request
        that finds it changed, so a look right after a change may still get the one before."""
        driver = self.browser.driver
        deadline = time.monotonic() + seconds
        while True:
            driver.get(self.portal.url("/"))
            rows = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                    for row in driver.find_elements(By.CSS_SELECTOR, "table.lista tbody tr")]
            if [name, str(score)] in [row[1:3] for row in rows] or time.monotonic() > deadline:
                break
            time.sleep(0.3)
        self.assertIn([name, str(score)], [row[1:3] for row in rows])
        self.assertTrue(any("Verifierad" in row[-1] for row in rows if row[1] == name), rows)

    def test_a_game_played_in_the_browser_is_registered_and_verified(self):
        # The portal registered its own web build when it started.
        self.assertIn("tankrusch-web.wasm", self.portal.run("builds", "list"))
        score = self.play_and_register(EMAIL, PASSWORD)
        score_id = self.wait_until_verified(score, 60)
        # The two requests of the desktop game: the form, then the same form with the record.
        posted = self.browser.driver.execute_script("return window.posted;")
        self.assertEqual([(p["address"], p["type"]) for p in posted],
                         [("/r0002.asp", "application/x-www-form-urlencoded"),
                          ("/r0002-record", "application/octet-stream")])
        form, with_record = (bytes(p["body"]) for p in posted)
        self.assertIn(b"&", form)
        stored = self.portal.run_bytes("scores", "record", score_id)
        self.assertEqual(with_record, form + b"&fr=" + stored)
        self.assert_listed_verified(NAME, score)
        self.browser.screenshot("spela-listed")
        self.watch_live(score_id, score)

    def test_a_record_the_portal_was_too_busy_for_is_delivered_again_and_verified(self):
        # The page's portal behind a proxy: the first record meets a busy portal that asks
        # for three seconds, more than the first backoff; the second goes through.
        proxy = harness.FaultProxy(
            pathlib.Path(__file__).parent.parent / "portal" / "fault_proxy.py", 0,
            self.portal.port, ARGS.output, ["/r0002-record=status:503:3"])
        self.addCleanup(proxy.stop)
        self.portal.run("accounts", "add", BUSY_EMAIL, "--name", BUSY_NAME, "--confirmed",
                        stdin=PASSWORD + "\n")
        score = self.play_and_register(BUSY_EMAIL, PASSWORD, f"http://127.0.0.1:{proxy.port}")
        # The game goes on meanwhile: the dialog after the registration comes before the
        # second attempt.
        self.assertLessEqual(len(proxy.requests("/r0002-record")), 1)
        first, second = proxy.wait_for_requests("/r0002-record", 2, 30)[:2]
        self.assertGreaterEqual(second - first, 2.9, "the portal's Retry-After was not kept")
        score_id = self.wait_until_verified(score, 60)
        posted = self.browser.driver.execute_script("return window.posted;")
        self.assertEqual([p["address"] for p in posted],
                         ["/r0002.asp", "/r0002-record", "/r0002-record"])
        self.assertEqual(posted[1]["body"], posted[2]["body"], "the retry sent other bytes")
        self.assertEqual(bytes(posted[2]["body"]),
                         bytes(posted[0]["body"]) + b"&fr=" +
                         self.portal.run_bytes("scores", "record", score_id))
        self.assert_listed_verified(BUSY_NAME, score)

    def test_a_record_still_owed_when_the_page_is_left_goes_once_more(self):
        # The busy portal asks for ten minutes: the record is still owed when the player
        # leaves the page, and goes then, and the page is gone before its answer.
        proxy = harness.FaultProxy(
            pathlib.Path(__file__).parent.parent / "portal" / "fault_proxy.py", 0,
            self.portal.port, ARGS.output, ["/r0002-record=status:503:600"])
        self.addCleanup(proxy.stop)
        self.portal.run("accounts", "add", LEAVING_EMAIL, "--name", LEAVING_NAME, "--confirmed",
                        stdin=PASSWORD + "\n")
        score = self.play_and_register(LEAVING_EMAIL, PASSWORD, f"http://127.0.0.1:{proxy.port}")
        proxy.wait_for_requests("/r0002-record", 1, 30)
        time.sleep(3)  # past the first backoff: nothing but the page's leaving sends it again
        self.assertEqual(len(proxy.requests("/r0002-record")), 1)
        self.browser.driver.get(self.portal.url("/"))
        proxy.wait_for_requests("/r0002-record", 2, 30)
        self.wait_until_verified(score, 60)
        self.assert_listed_verified(LEAVING_NAME, score)

    def watch_live(self, score_id, score):
        """The listed game played from its record in the page's player: it runs, pauses,
        jumps to its end by replaying to it, and reaches the registered score there."""
        driver = self.browser.driver
        driver.get(self.portal.url(f"/spela/spelet?score={score_id}"))
        position = driver.find_element(By.ID, "tankrusch-position")
        deadline = time.monotonic() + 20
        while int(position.get_attribute("value")) < 10:
            self.assertLess(time.monotonic(), deadline, "the player did not start")
            time.sleep(0.1)
        ticks = int(position.get_attribute("max"))
        self.assertGreater(ticks, 100)
        self.assertTrue(self.band(), "no frame on the player's canvas")
        driver.find_element(By.ID, "tankrusch-pause").click()
        time.sleep(0.2)
        paused_at = position.get_attribute("value")
        time.sleep(0.5)
        self.assertEqual(position.get_attribute("value"), paused_at, "the player ran on paused")
        # To the end: the replay runs there from the start.
        driver.execute_script("arguments[0].value = arguments[1];"
                              "arguments[0].dispatchEvent(new Event('change'));", position, ticks)
        driver.find_element(By.XPATH, "//button[@data-speed='4']").click()
        driver.find_element(By.ID, "tankrusch-pause").click()
        deadline = time.monotonic() + 20
        while int(position.get_attribute("value")) < ticks:
            self.assertLess(time.monotonic(), deadline, "the jump to the end did not arrive")
            time.sleep(0.1)
        self.assertFalse(driver.find_element(By.ID, "tankrusch-watch-failed").is_displayed())
        self.browser.screenshot("spela-spelet")
        # The score counter's area of the last frame is not compared here: the native replay
        # of the same record already verified it; this shows the player reaches the end.
        self.assertEqual(driver.find_element(By.TAG_NAME, "h1").text, f"{NAME}: {score} poäng")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--field-key", default="5A17C3E98B2D064F")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
