# SPDX-License-Identifier: GPL-3.0-or-later
"""What the browser suite and the whole-system test share: the portal program on SQLite in a
temporary folder, served on a free port of 127.0.0.1, and a headless Chromium driven by
Selenium that saves a screenshot of every page it is asked to.

A test that cannot start the portal or the browser fails with the reason; nothing is skipped.
"""

import base64
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


class SetupError(Exception):
    """The portal or the browser could not be started; the message says why."""


def free_port():
    """A port of 127.0.0.1 that nothing listens on right now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_is_free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
        return True


class Portal:
    """tankrusch-portal with its own SQLite database; `run` is one operator command."""

    def __init__(self, program, folder, field_key, game_version=3, require_record=False):
        self.program = str(program)
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.field_key = field_key
        self.port = None
        self.process = None
        self.log_path = self.folder / "portal.log"
        self.env = dict(os.environ)
        self.env.update({
            "TANKRUSCH_PORTAL_DATABASE": "sqlite:" + str(self.folder / "portal.db"),
            "TANKRUSCH_PORTAL_FIELD_KEY": field_key,
            "TANKRUSCH_PORTAL_ADDRESS": "127.0.0.1",
            "TANKRUSCH_PORTAL_GAME_VERSION": str(game_version),
            # The pages' tests send the eleven-field submission alone, as an older game does.
            "TANKRUSCH_PORTAL_REQUIRE_RECORD": "yes" if require_record else "no",
        })
        if not os.access(self.program, os.X_OK):
            raise SetupError(f"the portal program {self.program} is missing; build it first")

    def run(self, *args, stdin=None):
        """Runs one operator command and answers its standard output; fails on exit status."""
        return self._run(args, stdin, True)

    def run_bytes(self, *args):
        """Runs one operator command and answers its standard output as bytes."""
        return self._run(args, None, False)

    def _run(self, args, stdin, text):
        done = subprocess.run([self.program, *args], input=stdin, capture_output=True,
                              text=text, env=self.env, timeout=60)
        if done.returncode != 0:
            errors = done.stderr if text else done.stderr.decode(errors="replace")
            raise SetupError(f"tankrusch-portal {' '.join(args)} ended with status "
                             f"{done.returncode}: {errors.strip()}")
        return done.stdout

    def start(self, port=None):
        """init, then serve on `port` (a free one when not given) until `stop`."""
        self.run("init")
        self.port = port or free_port()
        self.env["TANKRUSCH_PORTAL_PUBLIC_URL"] = self.url("")
        log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [self.program, "serve", "--port", str(self.port)], env=self.env,
            stdout=log, stderr=subprocess.STDOUT)
        log.close()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise SetupError(f"tankrusch-portal serve ended with status "
                                 f"{self.process.returncode}: {self.log().strip()[-2000:]}")
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return self
            except OSError:
                time.sleep(0.1)
        raise SetupError(f"tankrusch-portal serve did not listen on port {self.port} "
                         f"within 20 s: {self.log().strip()[-2000:]}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def log(self):
        return self.log_path.read_text(errors="replace") if self.log_path.exists() else ""

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def post(self, path, body, content_type="application/x-www-form-urlencoded"):
        """A plain HTTP POST outside the browser: (status, body text)."""
        request = urllib.request.Request(self.url(path), data=body.encode("latin-1"),
                                         headers={"Content-Type": content_type})
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                return answer.status, decoded(answer)
        except urllib.error.HTTPError as error:
            return error.code, decoded(error)

    def get(self, path):
        try:
            with urllib.request.urlopen(self.url(path), timeout=30) as answer:
                return answer.status, decoded(answer)
        except urllib.error.HTTPError as error:
            return error.code, decoded(error)


class FaultProxy:
    """The tests' failing proxy (tests/portal/fault_proxy.py) on `port` of 127.0.0.1 (0: a
    free one, then `port`), in front of a portal on `upstream`, with its faults; `requests`
    reads what it saw."""

    def __init__(self, script, port, upstream, folder, faults):
        self.log_path = pathlib.Path(folder) / "proxy.log"
        self.log_path.write_text("")
        self.process = subprocess.Popen(
            [sys.executable, str(script), "--port", str(port), str(upstream),
             str(self.log_path), *faults], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True)
        line = self.process.stdout.readline()
        if not line.startswith("port "):
            self.process.wait(10)
            raise SetupError(f"the fault proxy did not start on port {port}: "
                             f"{self.process.stderr.read().strip()[-2000:]}")
        self.port = int(line.split()[1])

    def requests(self, path):
        """The arrival times (monotonic seconds) of the requests to path so far."""
        return [float(line.split()[0]) for line in self.log_path.read_text().splitlines()
                if line.split()[1:2] == [path]]

    def wait_for_requests(self, path, count, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if len(self.requests(path)) >= count:
                return self.requests(path)
            time.sleep(0.1)
        raise AssertionError(f"{count} requests to {path} did not come within {seconds} s:\n"
                             f"{self.log_path.read_text()}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def decoded(answer):
    """The body in the charset its Content-Type names: the pages' UTF-8, the game's Latin-1."""
    charset = answer.headers.get_content_charset() or "latin-1"
    return answer.read().decode(charset, errors="replace")


CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class Browser:
    """Headless Chromium, a fresh profile, nothing fetched from the network on its own."""

    def __init__(self, output_folder):
        self.output = pathlib.Path(output_folder)
        self.output.mkdir(parents=True, exist_ok=True)
        try:
            from selenium import webdriver
            from selenium.webdriver.chrome.options import Options
            from selenium.webdriver.chrome.service import Service
        except ImportError as error:
            raise SetupError(f"Selenium is missing ({error}); install python3-selenium")
        for path in (CHROMIUM, CHROMEDRIVER):
            if not os.access(path, os.X_OK):
                raise SetupError(f"{path} is missing; install chromium and chromium-driver")
        self.profile = tempfile.mkdtemp(prefix="tankrusch-chromium-")
        options = Options()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1024,900", "--lang=sv-SE",
                     "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # the sandbox refuses to run as root
        service = Service(CHROMEDRIVER, log_path=str(self.output / "chromedriver.log"))
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except Exception as error:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise SetupError(f"headless Chromium did not start: {error}")
        self.driver.set_page_load_timeout(30)
        # A browser may show a best-score list it got up to two seconds ago (Cache-Control);
        # the tests look at what the portal shows now, so this one keeps no copies.
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})

    def open(self, url, screenshot=None):
        self.driver.get(url)
        if screenshot:
            self.screenshot(screenshot)

    def screenshot(self, name, width=None):
        """Saves the whole page, as tall as its content, as NAME.png in the output folder;
        with `width`, as a window that wide shows it (a phone, say)."""
        driver = self.driver
        size = driver.get_window_size()
        if width:
            driver.set_window_size(width, size["height"])
        content = driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": content["width"], "height": content["height"],
                     "scale": 1}})
        (self.output / f"{name}.png").write_bytes(base64.b64decode(shot["data"]))
        if width:
            driver.set_window_size(size["width"], size["height"])

    def click_and_wait(self, element):
        """Clicks a button or link that loads another page, and waits for that page."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        old = self.driver.find_element(By.TAG_NAME, "html")
        element.click()

        def replaced(driver):
            try:
                old.is_enabled()
                return False
            except WebDriverException:  # stale, or already gone from the new document
                return True

        WebDriverWait(self.driver, 30).until(replaced)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
