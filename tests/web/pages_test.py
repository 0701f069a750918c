#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The portal's pages in a real browser: headless Chromium driven by Selenium against
tankrusch-portal on SQLite. Every page is saved as a screenshot in the output folder.

    pages_test.py --portal PROGRAM --output FOLDER [--field-key HEX] [unittest options]
"""

import argparse
import html.parser
import json
import re
import shutil
import sys
import time
import unittest
import urllib.error
import urllib.parse

from selenium.webdriver.common.by import By

import checkers
import harness
import submission

ARGS = None
PASSWORD = "GurkaTraktor47"


def day(offset):
    """The date `offset` days from today, as the operator commands take it."""
    return time.strftime("%Y-%m-%d", time.gmtime(time.time() + offset * 86400))


MAIL_HEAD = re.compile(r"^Mail \d+, .*\nTo: (.*)\nSubject: (.*)\n(?:Not sent: .*\n)?\n",
                       re.MULTILINE)


def outbox(listing):
    """The mails of `outbox list`, newest first, as dicts of recipient, subject and body."""
    heads = list(MAIL_HEAD.finditer(listing))
    mails = []
    for head, following in zip(heads, heads[1:] + [None]):
        body = listing[head.end():following.start() if following else len(listing)]
        mails.append({"recipient": head.group(1), "subject": head.group(2), "body": body})
    return mails


class Structure(html.parser.HTMLParser):
    """A page's markup checked the strict way: a doctype, every element closed in order,
    ids unique, every label naming a field, nothing run or fetched from the page itself."""

    VOID = {"meta", "link", "input", "br", "img", "hr", "source", "wbr", "area", "base", "col"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.problems = []
        self.ids = set()
        self.label_targets = []
        self.doctype = False
        self.lang = None

    def handle_decl(self, decl):
        self.doctype = self.doctype or decl.lower() == "doctype html"

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag in ("script", "iframe", "object", "embed", "style"):
            self.problems.append(f"<{tag}> in the page")
        if any(name.startswith("on") for name in attrs):
            self.problems.append(f"an event handler on <{tag}>")
        for name in ("src", "href", "action"):
            if re.match(r"^(https?:)?//", attrs.get(name) or "") and tag != "a":
                self.problems.append(f"<{tag} {name}> fetches from elsewhere")
        if "id" in attrs:
            if attrs["id"] in self.ids:
                self.problems.append(f"id {attrs['id']} twice")
            self.ids.add(attrs["id"])
        if tag == "label" and "for" in attrs:
            self.label_targets.append(attrs["for"])
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in self.VOID:
            return
        if not self.open or self.open[-1] != tag:
            self.problems.append(f"</{tag}> closes <{self.open[-1] if self.open else '-'}>")
            if tag in self.open:
                while self.open and self.open.pop() != tag:
                    pass
        else:
            self.open.pop()

    def check(self, markup):
        self.feed(markup)
        self.close()
        problems = list(self.problems)
        if not self.doctype:
            problems.append("no <!DOCTYPE html>")
        if self.lang != "sv":
            problems.append(f"lang is {self.lang!r}")
        if self.open:
            problems.append(f"unclosed {self.open}")
        problems += [f"label for missing #{t}" for t in self.label_targets if t not in self.ids]
        return problems


class PortalPages(unittest.TestCase):
    """One browser for the whole class, a fresh portal and database for every test."""

    @classmethod
    def setUpClass(cls):
        checkers.require()
        cls.browser = harness.Browser(ARGS.output)
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        folder = f"{ARGS.output}/{self._testMethodName}"
        shutil.rmtree(folder, ignore_errors=True)  # the database of an earlier run
        self.portal = harness.Portal(ARGS.portal, folder, ARGS.field_key, game_version=4)
        self.portal.env["TANKRUSCH_PORTAL_VERSION_NOTE"] = (
            "Version 4 har en ny bana.\n\nDen gamla versionen kan inte längre registrera poäng.")
        self.portal.env["TANKRUSCH_PORTAL_DOWNLOAD_URL"] = "https://spel.example/tankrusch/"
        self.portal.start()
        self.addCleanup(self.portal.stop)
        self.addCleanup(self.dump_log_on_failure)
        self.portal.run("competition", "new", "Vintertävlingen", "--start", day(-1),
                        "--end", day(30))
        # A registered build: the facts every test submission reports.
        self.program = f"{folder}/tankrusch-build"
        with open(self.program, "wb") as f:
            f.write(b"a game build for the tests\n" * 100)
        self.portal.run("builds", "add", self.program)
        self.crc, self.size = submission.program_facts(self.program)

    def dump_log_on_failure(self):
        outcome = getattr(self, "_outcome", None)
        errors = getattr(getattr(outcome, "result", None), "errors", []) + \
            getattr(getattr(outcome, "result", None), "failures", [])
        if any(test is self for test, _ in errors):
            print(f"--- portal log of {self._testMethodName}:\n{self.portal.log()[-4000:]}")

    # --- helpers ---

    def open(self, path, screenshot=None):
        """Opens the page in the browser, after checking its markup as the server sends it;
        the validator and the accessibility checker both find nothing in it."""
        status, markup = self.portal.get(path)
        self.assertEqual(Structure().check(markup), [], f"markup of {path}")
        self.assertEqual(checkers.validate(markup, path), [])
        self.browser.open(self.portal.url(path), screenshot)
        self.assertEqual(checkers.accessibility(self.driver), [])

    def fill(self, **fields):
        for name, value in fields.items():
            element = self.driver.find_element(By.ID, name)
            element.clear()
            element.send_keys(value)

    def submit(self, screenshot=None):
        """Sends the page's form and waits for the answer page."""
        self.browser.click_and_wait(
            self.driver.find_element(By.CSS_SELECTOR, "main form button[type=submit]"))
        if screenshot:
            self.browser.screenshot(screenshot)
        self.assertEqual(checkers.accessibility(self.driver), [])

    def heading(self):
        return self.driver.find_element(By.TAG_NAME, "h1").text

    def errors(self):
        """The error texts beside the fields, by field id."""
        return {e.get_attribute("id").removesuffix("-fel"): e.text
                for e in self.driver.find_elements(By.CSS_SELECTOR, "p.fel")}

    def sign_up(self, email, name, referrer="", screenshot=None):
        self.open("/reg3.htm", screenshot)
        self.fill(email=email, password=PASSWORD, password2=PASSWORD, name=name,
                  referrer=referrer)
        self.driver.find_element(By.ID, "rules").click()
        self.submit()

    def mails_to(self, address):
        """The outbox's mails to the address, oldest first."""
        mails = [m for m in outbox(self.portal.run("outbox", "list"))
                 if m["recipient"] == address]
        return list(reversed(mails))

    def link_in_last_mail(self, address, path):
        mails = self.mails_to(address)
        self.assertTrue(mails, f"a mail to {address}")
        found = re.search(re.escape(self.portal.url(path)) + r"\?token=[A-Za-z0-9_-]+",
                          mails[-1]["body"])
        self.assertIsNotNone(found, mails[-1]["body"])
        return found.group(0)

    def confirm(self, address, screenshot=None):
        self.browser.open(self.link_in_last_mail(address, "/confirm"), screenshot)
        self.submit()
        self.assertEqual(self.heading(), "Tack! Din adress är bekräftad")

    def log_score(self, email, password, score, time_ms=240000):
        """A score logged in the way the game does it; the portal's reply status."""
        body = submission.Encoder(ARGS.form_tool, ARGS.field_key).body(
            email, password, score, time_ms, program_crc=self.crc, program_size=self.size)
        status, reply = self.portal.post("/r0002.asp", body)
        self.assertEqual(status, 200, reply)
        return reply.split("\r\n")[0]

    def end_a_competition_soon(self):
        """Competition 2, beside the running one: its period began before the scores sent so
        far and has ended when this returns."""
        end = time.time() + 2
        self.portal.run("competition", "new", "Blixttävlingen", "--start", day(-2), "--end",
                        time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(end)))
        time.sleep(max(0, end - time.time()) + 1.2)

    def list_rows(self):
        return [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                for row in self.driver.find_elements(By.CSS_SELECTOR, "table.lista tbody tr")]

    # --- the tests ---

    def test_sign_up_confirm_log_a_score_and_find_it_on_the_list(self):
        self.open("/", "index-empty")
        self.assertEqual(self.heading(), "Vintertävlingen")
        self.sign_up("kalle@example.se", "Kalle Anka", "musse@example.se", screenshot="reg3")
        self.browser.screenshot("reg3-done")
        self.assertEqual(self.heading(), "Tack för din anmälan!")
        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 1230), "0",
                         "an unconfirmed account may send; its score waits")
        self.open("/")
        self.assertEqual(self.list_rows(), [], "not listed before the address is confirmed")

        self.confirm("kalle@example.se", screenshot="confirm")
        self.browser.screenshot("confirm-done")
        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 2220), "0")
        self.sign_up("lisa@example.se", "Lisa")
        self.confirm("lisa@example.se")
        self.assertEqual(self.log_score("lisa@example.se", PASSWORD, 1500), "0")

        self.open("/", "index")
        today = time.strftime("%Y-%m-%d", time.gmtime())
        # Sent without an input record (the portal lists them without it): not replayed.
        self.assertEqual(self.list_rows(), [["1", "Kalle Anka", "2220", today, "Ej uppspelad"],
                                            ["2", "Lisa", "1500", today, "Ej uppspelad"]])
        self.browser.screenshot("index-phone", width=390)
        links = {a.text for a in self.driver.find_elements(By.CSS_SELECTOR, "main a")}
        self.assertTrue({"tävlingsreglerna", "anmäl dig", "Ladda ner Telvo Tankrusch!"} <= links)

        status, body = self.portal.get("/api/scores")
        self.assertEqual(status, 200)
        data = json.loads(body)
        self.assertEqual(data["competition"]["name"], "Vintertävlingen")
        self.assertEqual([(s["rank"], s["name"], s["score"]) for s in data["scores"]],
                         [(1, "Kalle Anka", 2220), (2, "Lisa", 1500)])

    def test_past_competitions_stay_selectable(self):
        self.portal.run("competition", "new", "Hösttävlingen", "--start", day(-90),
                        "--end", day(-30))
        self.open("/")
        self.browser.click_and_wait(self.driver.find_element(By.LINK_TEXT, "Hösttävlingen"))
        self.assertEqual(self.heading(), "Hösttävlingen")
        self.assertIn("Avslutad", self.driver.find_element(By.CSS_SELECTOR, "p.period").text)
        self.browser.screenshot("index-past")
        self.open("/?competition=9999")
        self.assertEqual(self.heading(), "Tävlingen finns inte")
        self.assertEqual(self.portal.get("/api/scores?competition=9999")[0], 404)

    def test_a_closed_competition_shows_its_winners_above_its_list(self):
        self.open("/")
        self.assertIn(f"Vinnarna utses när tävlingen är slut, efter den {day(30)}.",
                      self.driver.find_element(By.TAG_NAME, "main").text)
        players = [("kalle@example.se", "Kalle Anka", 2220), ("lisa@example.se", "Lisa", 1500),
                   ("musse@example.se", "Musse Pigg", 3100)]
        for email, name, score in players:
            self.portal.run("accounts", "add", email, "--name", name, "--confirmed",
                            stdin=PASSWORD + "\n")
            self.assertEqual(self.log_score(email, PASSWORD, score), "0")
        self.end_a_competition_soon()
        closed = self.portal.run("competition", "close", "2")
        self.assertIn("mails: 3 put in the outbox now", closed)

        self.open("/?competition=2", "winners")
        winners = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")] for row in
                   self.driver.find_elements(By.CSS_SELECTOR, "table.vinnare tbody tr")]
        self.assertEqual(winners, [["1", "Musse Pigg", "3100"], ["2", "Kalle Anka", "2220"],
                                   ["3", "Lisa", "1500"]])
        caption = self.driver.find_element(By.CSS_SELECTOR, "table.vinnare caption")
        self.assertEqual(caption.text, "Vinnare")
        lists = self.driver.find_elements(By.CSS_SELECTOR, "table.lista:not(.vinnare)")
        self.assertLess(caption.location["y"], lists[0].location["y"], "above the list")

        data = json.loads(self.portal.get("/api/scores?competition=2")[1])
        self.assertEqual([(w["rank"], w["name"], w["score"]) for w in data["winners"]],
                         [(1, "Musse Pigg", 3100), (2, "Kalle Anka", 2220), (3, "Lisa", 1500)])
        self.assertIsNotNone(data["competition"]["closed"])
        self.assertIsNone(json.loads(self.portal.get("/api/scores")[1])["winners"],
                          "the running competition has none yet")
        self.assertEqual(self.mails_to("musse@example.se")[0]["subject"],
                         "Du har vunnit i Blixttävlingen!")

    def test_the_friend_is_named_on_the_account_page_until_the_competition_ends(self):
        self.portal.run("accounts", "add", "kalle@example.se", "--name", "Kalle", "--confirmed",
                        stdin=PASSWORD + "\n")

        def name_friend(friend, screenshot=None):
            self.open("/konto.htm", screenshot)
            self.fill(email="kalle@example.se", password=PASSWORD, referrer=friend)
            self.submit(screenshot and screenshot + "-done")

        name_friend("musse@example.se", "konto")
        self.assertEqual(self.heading(), "Sparat")
        self.assertIn("\tmusse@example.se\t", self.portal.run("accounts", "list"))

        # Once a competition Kalle played in has ended, its winners are being chosen with
        # the friend named until its end.
        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 900), "0")
        self.end_a_competition_soon()
        name_friend("lisa@example.se")
        self.assertIn("vinnarna utses nu", self.errors()["formular"])
        self.assertIn("\tmusse@example.se\t", self.portal.run("accounts", "list"))
        self.assertEqual(self.portal.post("/konto.htm", "email=kalle%40example.se")[0], 400)

        self.portal.run("competition", "close", "2")
        name_friend("lisa@example.se")
        self.assertEqual(self.heading(), "Sparat")
        self.assertIn("\tlisa@example.se\t", self.portal.run("accounts", "list"))

    def test_the_owner_sees_where_each_score_stands_on_the_account_page(self):
        self.portal.run("accounts", "add", "kalle@example.se", "--name", "Kalle", "--confirmed",
                        stdin=PASSWORD + "\n")
        self.open("/konto.htm")
        self.fill(email="kalle@example.se", password=PASSWORD)
        self.browser.click_and_wait(self.driver.find_element(By.NAME, "visa"))
        self.assertIn("inte registrerat något resultat", self.driver.page_source)

        # Sent as a script sends it, without the record of a game.
        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 900), "0")
        self.fill(password=PASSWORD)
        self.browser.click_and_wait(self.driver.find_element(By.NAME, "visa"))
        self.browser.screenshot("konto-resultat")
        cells = [c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "tbody td")]
        self.assertEqual(cells[0], "900")
        self.assertEqual(cells[2], "Ej uppspelad")  # listed: this portal requires no record

    def test_forgotten_password_from_the_game_and_reset_through_the_mail(self):
        self.portal.run("accounts", "add", "kalle@example.se", "--name", "Kalle", "--confirmed",
                        stdin=PASSWORD + "\n")
        self.assertEqual(self.log_score("kalle@example.se", "fel-lösen", 100), "2")
        # The address as the game writes it: every byte but the unreserved ones encoded.
        self.open("/getpass.htm?mail=kalle%40example%2Ese", "getpass")
        email = self.driver.find_element(By.ID, "email")
        self.assertEqual(email.get_attribute("value"), "kalle@example.se")
        self.submit("getpass-done")
        self.assertEqual(self.heading(), "Titta i din mail")

        link = self.link_in_last_mail("kalle@example.se", "/reset")
        self.browser.open(link, "reset")
        self.fill(password="nytt-lösen1", password2="nytt-lösen2")
        self.submit("reset-errors")
        self.assertEqual(self.errors(), {"password2": "Lösenorden är inte lika."})
        self.fill(password="nytt-lösen1", password2="nytt-lösen1")
        self.submit("reset-done")
        self.assertEqual(self.heading(), "Ditt lösenord är bytt")
        self.assertEqual(self.log_score("kalle@example.se", "nytt-lösen1", 100), "0")
        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 100), "2")

        self.browser.open(link)
        self.fill(password="tredje-lösen", password2="tredje-lösen")
        self.submit()
        self.assertEqual(self.heading(), "Länken fungerar inte", "a reset link works once")

    def test_a_latin1_address_from_the_game_is_decoded(self):
        self.open("/getpass.htm?mail=k%E4lle%40example.se")
        self.assertEqual(self.driver.find_element(By.ID, "email").get_attribute("value"),
                         "källe@example.se")

    def test_no_page_tells_whether_an_address_has_an_account(self):
        self.portal.run("accounts", "add", "kalle@example.se", "--name", "Kalle", "--confirmed",
                        stdin=PASSWORD + "\n")

        def answer(path, email, sign_up=False):
            if sign_up:
                self.sign_up(email, "Någon")
            else:
                self.open(path)
                self.fill(email=email)
                self.submit()
            text = self.driver.find_element(By.TAG_NAME, "main").text
            return text.replace(email, "ADDRESS")

        for path, sign_up in (("/reg3.htm", True), ("/getpass.htm", False),
                              ("/reg2.htm", False)):
            with self.subTest(path):
                self.assertEqual(answer(path, "kalle@example.se", sign_up),
                                 answer(path, "okand@example.se", sign_up))

    def test_unknown_account_page_sends_the_confirmation_mail_again(self):
        self.sign_up("kalle@example.se", "Kalle")
        self.assertEqual(self.log_score("okand@example.se", PASSWORD, 100), "1")
        self.open("/reg2.htm", "reg2")
        self.assertEqual(self.heading(), "Okänt användarnamn")
        self.assertEqual(self.driver.find_element(By.LINK_TEXT, "Anmäl dig här")
                         .get_attribute("href"), self.portal.url("/reg3.htm"))
        self.fill(email="kalle@example.se")
        self.submit("reg2-done")
        self.assertEqual(len(self.mails_to("kalle@example.se")), 2)
        self.confirm("kalle@example.se")

    def test_challenge_a_friend_with_the_best_score(self):
        self.portal.run("accounts", "add", "kalle@example.se", "--name", "Kalle Anka",
                        "--confirmed", stdin=PASSWORD + "\n")
        self.open("/index2.htm", "index2")
        self.fill(email="kalle@example.se", password=PASSWORD, friend="van@example.se")
        self.submit()
        self.assertIn("ingen poäng i topplistan", self.errors()["formular"])

        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 3330), "0")
        self.fill(password=PASSWORD)
        self.submit("index2-done")
        self.assertEqual(self.heading(), "Utmaningen är skickad")
        mails = self.mails_to("van@example.se")
        self.assertEqual(len(mails), 1)
        self.assertIn("Kalle Anka", mails[0]["subject"])
        self.assertIn("3330", mails[0]["body"])
        self.assertIn("https://spel.example/tankrusch/", mails[0]["body"])

        # Challenges are limited: a burst ends on the page that says to wait.
        for _ in range(12):
            self.open("/index2.htm")
            self.fill(email="kalle@example.se", password=PASSWORD, friend="van@example.se")
            self.submit()
            if self.heading() == "Vänta en stund":
                break
        self.assertEqual(self.heading(), "Vänta en stund")
        self.assertLessEqual(len(self.mails_to("van@example.se")), 10)

    def test_every_form_shows_its_errors_beside_the_fields(self):
        self.portal.run("accounts", "add", "kalle@example.se", "--name", "Kalle", "--confirmed",
                        stdin=PASSWORD + "\n")
        cases = [
            ("/reg3.htm", {}, {"email", "password", "name", "rules"}),
            ("/reg3.htm", {"email": "a@b.se", "password": "långt-lösen",
                           "password2": "annat-lösen", "name": "   "},
             {"password2", "name", "rules"}),
            ("/reg3.htm", {"email": "inte-en-adress", "password": "kort", "password2": "kort",
                           "name": "Kalle"}, {"email", "password", "rules"}),
            ("/reg2.htm", {}, {"email"}),
            ("/getpass.htm", {"email": "a@@b"}, {"email"}),
            ("/reset?token=x", {"password": "kort", "password2": "kort"}, {"password"}),
            ("/index2.htm", {}, {"email", "password", "friend"}),
            ("/index2.htm", {"email": "kalle@example.se", "password": "fel-lösen",
                             "friend": "van@example.se"}, {"password"}),
            ("/index2.htm", {"email": "kalle@example.se", "password": PASSWORD,
                             "friend": "KALLE@example.se"}, {"friend"}),
            ("/konto.htm", {}, {"email", "password"}),
            ("/konto.htm", {"email": "kalle@example.se", "password": PASSWORD,
                            "referrer": "Musse Pigg"}, {"referrer"}),
            ("/konto.htm", {"email": "kalle@example.se", "password": PASSWORD,
                            "referrer": "Kalle@example.se"}, {"referrer"}),
            ("/konto.htm", {"email": "kalle@example.se", "password": "fel-lösen",
                            "referrer": "van@example.se"}, {"password"}),
        ]
        for number, (path, fields, expected) in enumerate(cases):
            with self.subTest(path=path, fields=fields):
                self.open(path)
                self.fill(**fields)
                self.submit(f"errors-{number}" if number in (0, 6) else None)
                errors = self.errors()
                self.assertEqual(set(errors), expected)
                self.assertTrue(all(errors.values()), "each error says what is wrong")
                self.assert_errors_linked(errors)
                status, markup = self.post_form(path, fields)
                self.assertEqual(status, 400)
                self.assertEqual(checkers.validate(markup, f"{path} with errors"), [])

    def assert_errors_linked(self, errors):
        """Each field with an error is marked invalid and described by it, and the summary
        above the form, announced when the page comes, links to each such field."""
        for field in self.driver.find_elements(By.CSS_SELECTOR, "main form input[id]"):
            name = field.get_attribute("id")
            wrong = name in errors
            self.assertEqual(field.get_attribute("aria-invalid"), "true" if wrong else None,
                             name)
            self.assertEqual(field.get_attribute("aria-describedby"),
                             f"{name}-fel" if wrong else None, name)
        summary = self.driver.find_element(By.CSS_SELECTOR, "main .felruta")
        self.assertEqual(summary.get_attribute("role"), "alert")
        self.assertLess(summary.location["y"],
                        self.driver.find_element(By.CSS_SELECTOR, "main form").location["y"])
        links = {a.get_attribute("hash").removeprefix("#"): a.text
                 for a in summary.find_elements(By.TAG_NAME, "a")}
        self.assertEqual(links, {name: text for name, text in errors.items()
                                 if name != "formular"})

    def post_form(self, path, fields):
        """The answer to the form of `path` sent with `fields`, outside the browser as the
        portal writes it: (status, markup)."""
        import http.cookiejar
        import urllib.request
        opener = urllib.request.build_opener(
            urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
        with opener.open(self.portal.url(path), timeout=30) as answer:
            form = harness.decoded(answer)
        hidden = dict(re.findall(r'<input type="hidden" name="([^"]+)" value="([^"]*)">', form))
        action = re.search(r'<form method="post" action="([^"]+)"', form).group(1)
        body = urllib.parse.urlencode({**hidden, **fields}).encode()
        try:
            with opener.open(self.portal.url(action), data=body, timeout=30) as answer:
                return answer.status, harness.decoded(answer)
        except urllib.error.HTTPError as error:
            return error.code, harness.decoded(error)

    def test_a_form_without_its_token_is_refused(self):
        for path in ("/reg3.htm", "/reg2.htm", "/getpass.htm", "/index2.htm", "/reset",
                     "/confirm", "/konto.htm"):
            with self.subTest(path):
                status, page = self.portal.post(path, "email=kalle%40example.se&csrf=forged")
                self.assertEqual(status, 400)
                self.assertIn("Formuläret hade gått ut", page)
        self.assertEqual(self.mails_to("kalle@example.se"), [])

    def test_html_in_every_field_is_shown_as_text(self):
        attacks = {
            "email": '"><script>document.title="x"</script>@example.se',
            "name": '<script>document.title="x"</script><b>',
            "referrer": '"><img src=x onerror="document.title=1">',
        }
        self.open("/reg3.htm")
        self.fill(email=attacks["email"], password="a", password2="b", name=attacks["name"],
                  referrer=attacks["referrer"])
        self.submit("injection-form")
        for name, attack in attacks.items():
            with self.subTest(name):
                self.assertEqual(self.driver.find_element(By.ID, name).get_attribute("value"),
                                 attack)
        self.assert_inert()

        # The address fields of the other forms: written back with an error, or named in
        # the answer (the address is well-formed enough to be asked about).
        for path, fields in (("/reg2.htm", ("email",)), ("/getpass.htm", ("email",)),
                             ("/index2.htm", ("email", "friend"))):
            with self.subTest(path):
                self.open(path)
                self.fill(**{name: attacks["email"] for name in fields})
                self.submit()
                if self.driver.find_elements(By.ID, "email"):
                    for name in fields:
                        self.assertEqual(self.driver.find_element(By.ID, name)
                                         .get_attribute("value"), attacks["email"])
                else:
                    self.assertIn(attacks["email"],
                                  self.driver.find_element(By.TAG_NAME, "main").text)
                self.assert_inert()

        self.open("/getpass.htm?mail=" + urllib.parse.quote(attacks["email"]))
        self.assertEqual(self.driver.find_element(By.ID, "email").get_attribute("value"),
                         attacks["email"])
        self.assert_inert()
        self.open("/reset?token=" + urllib.parse.quote('"><script>x</script>'))
        self.assert_inert()

        # A display name made of markup, on the list.
        self.sign_up("kalle@example.se", attacks["name"])
        self.confirm("kalle@example.se")
        self.assertEqual(self.log_score("kalle@example.se", PASSWORD, 990), "0")
        self.open("/", "injection-list")
        self.assertEqual(self.list_rows()[0][1], attacks["name"])
        self.assert_inert()
        status, body = self.portal.get("/api/scores")
        self.assertEqual(json.loads(body)["scores"][0]["name"], attacks["name"])

    def assert_inert(self):
        self.assertNotEqual(self.driver.title, "x")
        self.assertNotEqual(self.driver.title, "1")
        self.assertEqual(self.driver.find_elements(By.TAG_NAME, "script"), [])
        self.assertEqual(self.driver.find_elements(By.TAG_NAME, "img"), [])
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main b"), [])

    def test_version_page_and_rules(self):
        self.open("/version.htm?gameid=4", "version")
        self.assertEqual(self.heading(), "Det finns en ny version av spelet")
        text = self.driver.find_element(By.TAG_NAME, "main").text
        self.assertIn("version 4", text)
        self.assertIn("Version 4 har en ny bana.", text)
        self.assertEqual(self.driver.find_element(By.LINK_TEXT, "Ladda ner den nya versionen")
                         .get_attribute("href"), "https://spel.example/tankrusch/")
        self.open("/regler.htm", "rules")
        self.assertEqual(self.heading(), "Tävlingsregler")

    def test_search_engines_find_every_page_they_may_index_fit(self):
        # The forms of mails' links and of a forgotten password are kept out by robots.txt.
        for path in ("/", "/regler.htm", "/reg3.htm", "/reg2.htm", "/index2.htm", "/konto.htm",
                     "/version.htm?gameid=4"):
            with self.subTest(path):
                score, failing = checkers.search_engine_audit(self.portal.url(path),
                                                              ARGS.output)
                self.assertGreaterEqual(score, 0.95, failing)

    def test_the_checkers_find_planted_faults(self):
        """A clean page from both checkers means something only if each finds a fault."""
        self.open("/reg3.htm")
        status, markup = self.portal.get("/reg3.htm")
        planted = markup.replace('<label for="name">', '<label for="name" id="email">')
        self.assertTrue(any("no-dup-id" in p for p in checkers.validate(planted, "planted")))
        self.driver.execute_script(
            "document.documentElement.removeAttribute('lang');"
            "document.querySelector('label[for=email]').remove();")
        found = " ".join(checkers.accessibility(self.driver))
        self.assertIn("html-has-lang", found)
        self.assertIn("label", found)

    def test_headers_and_cookies(self):
        import urllib.request
        with urllib.request.urlopen(self.portal.url("/reg3.htm"), timeout=10) as answer:
            cookie = answer.headers["Set-Cookie"]
            self.assertIn("HttpOnly", cookie)
            self.assertIn("SameSite=Strict", cookie)
            self.assertIn("default-src 'none'", answer.headers["Content-Security-Policy"])
            self.assertEqual(answer.headers["Content-Type"], "text/html; charset=utf-8")
        with urllib.request.urlopen(self.portal.url("/style.css"), timeout=10) as answer:
            self.assertTrue(answer.headers["Content-Type"].startswith("text/css"))
            self.assertLess(len(answer.read()), 8000, "one small stylesheet")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--form-tool", required=True, help="tankrusch-form, the game's encoder")
    parser.add_argument("--output", required=True)
    parser.add_argument("--field-key", default="5A17C3E98B2D064F")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
