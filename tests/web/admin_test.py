#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The operators' pages in a real browser: headless Chromium driven by Selenium against
tankrusch-portal on SQLite. An operator logs in, watches a flagged game and decides on it,
edits and closes a competition, finds and deletes an account. Every page is saved as a
screenshot in the output folder.

    admin_test.py --portal PROGRAM --form-tool PROGRAM --sim PROGRAM --output FOLDER
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import harness
import pages_test
import submission

ARGS = None
PASSWORD = "GurkaTraktor47"
ORGANISER = "arrangor@klubben.example"

# A short game for the record: launch, drive right, then left.
SCRIPT = "10 keydown space\n12 keyup space\n20 keydown right\n45 keyup right\n" \
         "60 keydown left\n90 keyup left\n"
TICKS = 400


class OperatorPages(unittest.TestCase):
    """One browser for the whole class, a fresh portal and database for every test."""

    @classmethod
    def setUpClass(cls):
        cls.browser = harness.Browser(ARGS.output)
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.folder = pathlib.Path(f"{ARGS.output}/{self._testMethodName}")
        shutil.rmtree(self.folder, ignore_errors=True)
        self.portal = harness.Portal(ARGS.portal, self.folder, ARGS.field_key)
        self.portal.start()
        self.addCleanup(self.portal.stop)
        self.portal.run("competition", "new", "Vintertävlingen", "--start",
                        pages_test.day(-1), "--end", pages_test.day(30))
        self.program = self.folder / "tankrusch-build"
        self.program.write_bytes(b"a game build for the tests\n" * 100)
        self.portal.run("builds", "add", str(self.program))
        self.crc, self.size = submission.program_facts(self.program)
        self.portal.run("accounts", "add", ORGANISER, "--name", "Arrangören", "--confirmed",
                        "--operator", stdin=PASSWORD + "\n")
        self.driver.delete_all_cookies()

    # --- helpers ---

    def open(self, path, screenshot=None):
        self.browser.open(self.portal.url(path), screenshot)
        markup = self.driver.page_source
        self.assertNotIn("<script", markup)

    def check_markup(self, path, cookie):
        """The page's markup as the server sends it to the browser's session."""
        import urllib.request
        request = urllib.request.Request(self.portal.url(path), headers={"Cookie": cookie})
        with urllib.request.urlopen(request, timeout=30) as answer:
            markup = harness.decoded(answer)
        self.assertEqual(pages_test.Structure().check(markup), [], f"markup of {path}")

    def session_cookie(self):
        return "; ".join(f"{c['name']}={c['value']}" for c in self.driver.get_cookies())

    def fill(self, **fields):
        for name, value in fields.items():
            element = self.driver.find_element(By.ID, name)
            element.clear()
            element.send_keys(value)

    def press(self, text, screenshot=None):
        """Clicks the button with that text in the page's main part and waits for the answer."""
        buttons = [b for b in self.driver.find_elements(By.CSS_SELECTOR, "main button")
                   if b.text == text]
        self.assertTrue(buttons, f"a button {text!r}")
        self.browser.click_and_wait(buttons[0])
        if screenshot:
            self.browser.screenshot(screenshot)

    def heading(self):
        return self.driver.find_element(By.TAG_NAME, "h1").text

    def rows(self, table="table.lista"):
        return [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                for row in self.driver.find_elements(By.CSS_SELECTOR, f"{table} tbody tr")]

    def log_in(self, email=ORGANISER, password=PASSWORD):
        self.open("/admin")
        self.assertEqual(self.heading(), "Arrangör", "sent to the login form")
        self.fill(email=email, password=password)
        self.press("Logga in")

    def player(self, email, name):
        self.portal.run("accounts", "add", email, "--name", name, "--confirmed",
                        stdin=PASSWORD + "\n")

    def send_score(self, email, score, time_ms, known_build=True, record=None):
        encoder = submission.Encoder(ARGS.form_tool, ARGS.field_key)
        facts = dict(program_crc=self.crc, program_size=self.size) if known_build else \
            dict(program_crc=12345, program_size=678)
        body = encoder.body(email, PASSWORD, score, time_ms, **facts)
        status, reply = self.portal.post("/r0002.asp", body)
        self.assertEqual((status, reply.split("\r\n")[0]), (200, "0"), reply)
        if record is not None:
            status, reply = self.portal.post("/r0002-record",
                                             body + "&fr=" + record.decode("latin-1"))
            self.assertEqual((status, reply.split("\r\n")[0]), (200, "0"), reply)

    def recorded_game(self, script_text=SCRIPT, name="game"):
        """A game played by tankrusch-sim: (record bytes, score, play time in ms)."""
        script = self.folder / f"{name}.txt"
        script.write_text(script_text)
        record = self.folder / f"{name}.rec"
        done = subprocess.run([ARGS.sim, "--ticks", str(TICKS), "--script", str(script),
                               "--write-record", str(record)], capture_output=True, text=True,
                              check=True, timeout=60)
        last = done.stdout.strip().splitlines()[-1]
        score = int(last.split('"score":')[1].split(",")[0])
        return record.read_bytes(), score, TICKS * 40

    def wait_for(self, condition, seconds=30, what="the page"):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.2)
        self.fail(f"{what} within {seconds} s")

    def wait_for_list(self, names):
        """The front page's list shows these names: it is made again off the request that
        finds it changed, so a look right after a change may still get the one before."""
        def shown():
            self.open("/")
            return [row[1] for row in self.rows()] == names
        self.wait_for(shown, 10, f"the list showing {names}")

    # --- the tests ---

    def test_an_operator_watches_a_flagged_game_approves_it_and_rejects_another(self):
        self.player("kalle@example.se", "Kalle Anka")
        self.player("lisa@example.se", "Lisa")
        # Another game of the competition, verified and listed: the typical figures.
        other, other_score, other_time = self.recorded_game(
            "30 keydown space\n32 keyup space\n40 keydown left\n70 keyup left\n", "other")
        self.send_score("lisa@example.se", other_score, other_time, record=other)
        record, score, play_time = self.recorded_game()
        # A build the portal does not know: flagged, though its replay reaches the score.
        self.send_score("kalle@example.se", score, play_time, known_build=False, record=record)
        self.send_score("kalle@example.se", 4560, 300000, known_build=False)
        scores = self.portal.run("scores", "list")
        ids = {int(line.split("\t")[2]): line.split("\t")[0] for line in scores.splitlines()[1:]
               if "kalle@" in line}
        self.wait_for(lambda: self.portal.run("scores", "list").count("verified by replay") == 2,
                      what="the replays")

        self.open("/admin/granska")
        self.assertEqual(self.heading(), "Arrangör", "no session, the login form")
        self.log_in()
        self.assertEqual(self.heading(), "Arrangör")
        self.assertIn(ORGANISER, self.driver.find_element(By.CSS_SELECTOR, "nav.arrangor").text)
        self.open("/admin/granska", "admin-review-list")
        waiting = self.rows()
        self.assertEqual([row[2] for row in waiting], ["4560", str(score)])
        self.assertTrue(all("unknown build" in row[5] for row in waiting), waiting)
        self.check_markup("/admin/granska", self.session_cookie())

        self.browser.click_and_wait(self.driver.find_element(
            By.CSS_SELECTOR, f"a[href='/admin/granska/spel?score={ids[score]}']"))
        self.assertEqual(self.heading(), f"Poäng {ids[score]}: {score}")
        video = self.driver.find_element(By.CSS_SELECTOR, "video.spelet")
        # The browser has the video once it knows its length; shown a second into the game.
        self.wait_for(lambda: self.driver.execute_cdp_cmd(
            "Runtime.evaluate", {"expression": "document.querySelector('video').readyState",
                                 "returnByValue": True})["result"]["value"] >= 1,
                      seconds=60, what="the video")
        duration = self.driver.execute_cdp_cmd("Runtime.evaluate", {
            "expression": "document.querySelector('video').duration",
            "returnByValue": True})["result"]["value"]
        self.assertAlmostEqual(duration, play_time / 1000, delta=1.5)
        self.driver.execute_cdp_cmd("Runtime.evaluate", {
            "expression": "document.querySelector('video').currentTime = 6"})
        self.wait_for(lambda: self.driver.execute_cdp_cmd("Runtime.evaluate", {
            "expression": "(v => !v.seeking && v.readyState >= 3)(document.querySelector('video'))",
            "returnByValue": True})["result"]["value"], what="the frame")
        self.assertTrue(video.is_displayed())
        figures = {row[0]: row for row in self.rows("table.siffror")}
        self.assertIn("Tangentbyten per sekund", figures)
        self.assertAlmostEqual(int(figures["Uppdateringar"][1]), 2 * TICKS, delta=2)
        self.browser.screenshot("admin-review")
        self.check_markup(f"/admin/granska/spel?score={ids[score]}", self.session_cookie())

        self.fill(reason="Eget bygge av klubben")
        self.press("Godkänn", "admin-approved")
        self.assertEqual(self.heading(), "Poängen är godkänd")
        def listed():
            self.open("/")
            return ["Kalle Anka", str(score)] in [row[1:3] for row in self.rows()]
        self.wait_for(listed, 10, "the approved score on the list")

        self.open(f"/admin/granska/spel?score={ids[4560]}")
        self.press("Underkänn")
        self.assertEqual(self.heading(), "Inget beslut", "a rejection needs its reason")
        self.open(f"/admin/granska/spel?score={ids[4560]}")
        self.fill(reason="Speltiden stämmer inte med spelet")
        self.press("Underkänn")
        self.assertEqual(self.heading(), "Poängen är underkänd")
        self.open("/admin/granska")
        self.assertEqual(self.rows(), [], "nothing waits")

        self.open("/admin/logg", "admin-log")
        log = self.rows()
        self.assertEqual([row[2] for row in log[:3]],
                         ["underkände poäng", "godkände poäng", "loggade in"])
        self.assertTrue(all(row[1] == ORGANISER for row in log))
        self.assertEqual(log[0][4], "Speltiden stämmer inte med spelet")

        # The player reads the reason on the account page.
        self.driver.delete_all_cookies()
        self.open("/konto.htm")
        self.fill(email="kalle@example.se", password=PASSWORD)
        self.press("Spara", "account-decisions")
        text = self.driver.find_element(By.TAG_NAME, "main").text
        self.assertIn("Din poäng 4560", text)
        self.assertIn("underkänd av arrangören: Speltiden stämmer inte med spelet", text)

    def set_field(self, element_id, value):
        """Types into a date and time field the way the browser's picker would fill it."""
        self.driver.execute_cdp_cmd("Runtime.evaluate", {
            "expression": f"document.getElementById({element_id!r}).value = {value!r}"})

    def test_an_operator_edits_a_running_competition_and_closes_an_ended_one(self):
        for email, name, score in (("kalle@example.se", "Kalle Anka", 3000),
                                   ("lisa@example.se", "Lisa", 2000),
                                   ("musse@example.se", "Musse", 1000)):
            self.player(email, name)
            self.send_score(email, score, 240000)
        self.log_in()
        self.open("/admin/tavlingar", "admin-competitions")
        self.assertEqual([row[1] for row in self.rows()], ["Vintertävlingen"])
        self.browser.click_and_wait(self.driver.find_element(By.LINK_TEXT, "Vintertävlingen"))
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "caption").text,
                         "Preliminära vinnare")
        end = time.strftime("%Y-%m-%dT18:00", time.gmtime(time.time() + 14 * 86400))
        self.fill(name="Vintercupen", winners="2")
        self.set_field("end", end)
        self.press("Spara")
        self.assertEqual(self.heading(), "Tävlingen är ändrad")
        self.open("/admin/tavlingar")
        row = self.rows()[0]
        self.assertEqual(row[1], "Vintercupen")
        self.assertTrue(row[2].endswith(end.replace("T", " ") + " UTC"), row)
        self.assertEqual(row[3], "2")
        self.open("/admin/tavling?id=1", "admin-competition")
        self.assertEqual([r[1] for r in self.rows("table.vinnare")], ["Kalle Anka", "Lisa"])
        self.check_markup("/admin/tavling?id=1", self.session_cookie())
        # The front page says when it ends, to the minute.
        def ends_shown():
            self.open("/")
            return (end.replace("T", " ") + " UTC"
                    in self.driver.find_element(By.CSS_SELECTOR, "p.period").text)
        self.wait_for(ends_shown, 10, "the new end on the front page")

        # A competition that has just ended: closed from its page, its winners mailed.
        ends = time.time() + 2
        self.portal.run("competition", "new", "Blixten", "--start", pages_test.day(-2),
                        "--end", time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(ends)))
        time.sleep(max(0, ends - time.time()) + 1.2)
        self.open("/admin/tavling?id=2")
        self.assertEqual(len(self.rows("table.vinnare")), 3, "preliminary, ten winners")
        self.press("Stäng och fastställ vinnarna", "admin-closed")
        self.assertEqual(self.heading(), "Tävlingen är stängd")
        self.open("/admin/tavling?id=2")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "caption").text, "Vinnarna")
        self.fill(name="Blixten 2", winners="5")
        self.press("Spara")
        self.assertEqual(self.heading(), "Inte ändrat", "ended: only the name may change")
        prize_mails = [m for m in pages_test.outbox(self.portal.run("outbox", "list"))
                       if "Blixten" in m["body"]]
        self.assertEqual(len(prize_mails), 3)
        self.open("/admin/tavling?id=2")
        self.fill(reason="En poäng var fel")
        self.press("Öppna igen")
        self.assertEqual(self.heading(), "Tävlingen är öppnad igen")
        self.open("/admin/logg")
        self.assertEqual([row[2] for row in self.rows()][:3],
                         ["öppnade tävling igen", "stängde tävling", "ändrade tävling"])

    def test_an_operator_deletes_an_account_and_it_is_gone_from_lists_and_database(self):
        self.player("kalle@example.se", "Kalle Anka")
        self.player("lisa@example.se", "Lisa")
        self.send_score("kalle@example.se", 3000, 240000)
        self.send_score("lisa@example.se", 2000, 240000)
        self.log_in()
        self.open("/admin/konton")
        self.fill(q="kalle")
        self.press("Sök", "admin-accounts")
        self.assertEqual([row[1] for row in self.rows()], ["kalle@example.se"])
        self.browser.click_and_wait(self.driver.find_element(By.LINK_TEXT, "kalle@example.se"))
        self.press("Radera kontot")
        self.assertEqual(self.heading(), "Inte raderat", "the box is not ticked")
        self.driver.back()
        self.driver.find_element(By.ID, "sure").click()
        self.press("Radera kontot")
        self.assertEqual(self.heading(), "Kontot är raderat")
        self.wait_for_list(["Lisa"])
        self.assertNotIn("kalle@example.se", self.portal.run("accounts", "list"))
        self.assertNotIn("kalle@example.se", self.portal.run("scores", "list"))
        self.assertEqual(self.portal.run("scores", "list").count("\n"), 2, "Lisa's alone")
        database = (self.folder / "portal.db").read_bytes()
        self.assertNotIn(b"kalle@example.se", database)
        self.assertNotIn(b"Kalle Anka", database)

        # Lisa leaves by herself from her account page.
        self.driver.delete_all_cookies()
        self.open("/konto.htm")
        self.fill(**{"leave-email": "lisa@example.se", "leave-password": PASSWORD})
        self.driver.find_element(By.ID, "sure").click()
        self.press("Radera mitt konto")
        self.assertEqual(self.heading(), "Ditt konto är raderat")
        self.wait_for_list([])
        self.open("/personuppgifter.htm", "privacy")
        self.assertEqual(self.heading(), "Personuppgifter")

    def test_an_operator_makes_the_site_the_clubs_own_and_reads_its_health(self):
        self.log_in()
        self.assertEqual([a.text for a in self.driver.find_elements(
            By.CSS_SELECTOR, "main ul a")][:3], ["Granska poäng", "Tävlingar", "Konton"])
        self.open("/admin/installningar", "admin-settings")
        self.check_markup("/admin/installningar", self.session_cookie())
        self.fill(site_name="IK Mjölken", footer="Klubbens egen tävling.",
                  rules="Fyra vinnare.\n\n- Bo i Lund\n- **Vara med** <b>")
        self.press("Spara")
        self.assertEqual(self.heading(), "Sparat")
        self.open("/regler.htm", "rules-own")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "a.logga").text, "IK Mjölken")
        self.assertEqual(self.driver.title, "Tävlingsregler – IK Mjölken")
        items = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "main li")]
        self.assertEqual(items, ["Bo i Lund", "Vara med <b>"])
        self.assertIn("Klubbens egen tävling.",
                      self.driver.find_element(By.TAG_NAME, "footer").text)
        self.open("/admin/installningar")
        self.assertEqual(self.driver.find_element(By.ID, "rules").get_attribute("value"),
                         "Fyra vinnare.\n\n- Bo i Lund\n- **Vara med** <b>",
                         "the text area keeps the text's lines")
        self.fill(site_name="")
        self.press("Spara")
        self.open("/regler.htm")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "main li")), 2,
                         "saved again unchanged")
        def built_in_name():
            self.open("/")
            return self.driver.find_element(By.CSS_SELECTOR, "a.logga").text == "Brisko"
        self.wait_for(built_in_name, 10, "the built-in name once emptied")

        self.open("/admin/drift", "admin-health")
        state = self.driver.find_element(By.CSS_SELECTOR, "table.drift").text
        self.assertIn("SQLite", state)
        self.assertIn("svarar", state)
        self.assertIn("av", state, "the hash queue of the serving process")

    def test_a_player_is_refused_and_forms_need_their_token(self):
        self.player("kalle@example.se", "Kalle Anka")
        self.log_in("kalle@example.se")
        self.assertEqual(self.driver.find_element(By.ID, "password-fel").text,
                         "Fel e-mailadress eller lösenord.")
        self.open("/admin")
        self.assertEqual(self.heading(), "Arrangör", "still the login form")
        for path in ("/admin/granska/beslut", "/admin/logga-ut", "/admin/tavling/andra",
                     "/admin/konto/radera"):
            status, page = self.portal.post(path, "score=1&decision=approve&csrf=forged")
            self.assertEqual(status, 403, path)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--form-tool", required=True, help="tankrusch-form, the game's encoder")
    parser.add_argument("--sim", required=True, help="tankrusch-sim, which records a game")
    parser.add_argument("--output", required=True)
    parser.add_argument("--field-key", default="5A17C3E98B2D064F")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
