# SPDX-License-Identifier: GPL-3.0-or-later
"""The real game program in a virtual X display (run under xvfb-run), driven with xdotool
like a player would: keys, the dialogs' fields and buttons. The pages it opens are written
down by a stand-in for the desktop's URL handler (xdg-open) instead of being shown."""

import os
import pathlib
import re
import signal
import subprocess
import time


def xdotool(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20)
    return done.stdout.strip()


class Game:
    def __init__(self, program, folder):
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.opened_file = self.folder / "opened-pages.txt"
        self.opened_file.write_text("")
        handler = self.folder / "handler"
        handler.mkdir(exist_ok=True)
        opener = handler / "xdg-open"
        opener.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened_file}"\n')
        opener.chmod(0o755)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR="1")
        env["PATH"] = f"{handler}:{env.get('PATH', '/usr/bin:/bin')}"
        # Without a desktop session Qt asks xdg-open first; make sure no portal is tried.
        for name in ("DBUS_SESSION_BUS_ADDRESS", "BROWSER", "DEFAULT_BROWSER"):
            env.pop(name, None)
        self.log = open(self.folder / "game.log", "w")
        self.process = subprocess.Popen([str(program)], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.window = self.wait_for_window("^Telvo Tankrusch!$", 20)

    def wait_for_window(self, title_pattern, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f"the game ended with status {self.process.returncode} "
                                     f"while waiting for a window {title_pattern!r}")
            found = xdotool("search", "--onlyvisible", "--name", title_pattern)
            if found:
                return found.splitlines()[0]
            time.sleep(0.1)
        raise AssertionError(f"no window {title_pattern!r} appeared within {seconds} s")

    def title(self, window):
        return xdotool("getwindowname", window)

    def has_window(self, title_pattern):
        return bool(xdotool("search", "--onlyvisible", "--name", title_pattern))

    def play_until_over(self, seconds):
        """Launches every ball and keeps the truck at the left edge, so most balls fall past
        it, until the game is over and the register question is asked.

        The last keys may reach the question when it opens in the middle of them; the
        caller therefore answers it with the mouse, not with the keyboard's focus."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.has_window("^Registrera$"):
                return
            if self.process.poll() is not None:
                raise AssertionError(f"the game ended with status {self.process.returncode}")
            # A serve clears the keys, so both are pressed again every round.
            xdotool("keyup", "Left", "key", "space", "keydown", "Left")
            time.sleep(0.3)
        raise AssertionError(f"the game was not over within {seconds} s")

    def open_registration(self):
        """After the game is over: "Ja" to the register question; the registration dialog."""
        time.sleep(0.5)
        if not self.has_window("^Registrera din po"):  # a last space may have said "Ja"
            question = self.wait_for_window("^Registrera$", 5)
            self.click(question, 32 / 142, 39 / 53)  # "Ja" (7, 32, 50 by 14 of 142 by 53)
        dialog = self.wait_for_window("^Registrera din po", 10)
        time.sleep(0.5)
        return dialog

    def register(self, dialog, user, password):
        """One attempt in the registration dialog, its fields filled as a player fills them,
        each clicked into: the user name field at (11, 21) and the password field at
        (11, 56), 171 by 12 of the 196 by 109 dialog; then Enter, which is OK."""
        self.click(dialog, 96 / 196, 27 / 109)
        self.keys(dialog, "ctrl+a")
        self.type(dialog, user)
        self.click(dialog, 96 / 196, 62 / 109)
        self.keys(dialog, "ctrl+a")
        self.type(dialog, password)
        self.keys(dialog, "Return")

    def click(self, window, x, y):
        """A click at (x, y) given as fractions of the window's width and height: the
        dialogs are laid out in proportion to their templates."""
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", window).splitlines() if "=" in line)
        left = int(geometry["X"]) + round(x * int(geometry["WIDTH"]))
        top = int(geometry["Y"]) + round(y * int(geometry["HEIGHT"]))
        xdotool("mousemove", "--sync", str(left), str(top), "click", "1")

    def keys(self, window, *keys):
        xdotool("windowfocus", window)
        xdotool("key", "--clearmodifiers", *keys)

    def type(self, window, text):
        xdotool("windowfocus", window)
        xdotool("type", "--delay", "20", text)

    def opened_pages(self):
        return [line for line in self.opened_file.read_text().splitlines() if line]

    def wait_for_page(self, count, seconds):
        """The address of the count-th page opened, waiting for it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pages = self.opened_pages()
            if len(pages) >= count:
                return pages[count - 1]
            time.sleep(0.1)
        raise AssertionError(f"page {count} was not opened within {seconds} s; "
                             f"opened: {self.opened_pages()}")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], capture_output=True, timeout=20)

    def exit_status(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()


def score_of(caption):
    """The score in the registration dialog's caption "Registrera din poäng (N)"."""
    found = re.search(r"\((-?\d+)\)\s*$", caption)
    if not found:
        raise AssertionError(f"no score in the caption {caption!r}")
    return int(found.group(1))
