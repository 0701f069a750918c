#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays a game program under the X display of the environment (xvfb-run) until the game is
over, registers the score through the game's own dialog with the account given (the
password on standard input) and prints "score N" once the portal has accepted it.

    play_and_register.py --program PATH --output FOLDER EMAIL < password

Exit status 0 when the portal took the score, 1 with the reason otherwise.
"""

import argparse
import pathlib
import sys

from game import Game, score_of


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("email")
    args = parser.parse_args()
    password = sys.stdin.readline().rstrip("\r\n")
    output = pathlib.Path(args.output)
    game = Game(args.program, output)
    try:
        game.play_until_over(300)
        dialog = game.open_registration()
        score = score_of(game.title(dialog))
        game.register(dialog, args.email, password)
        # An accepted score closes the dialog and the play-again question follows; any
        # other answer opens a page of the portal and leaves the dialog waiting.
        again = game.wait_for_window("^Spela Igen$", 30)
        if game.opened_pages():
            raise AssertionError(f"the portal did not take the score: {game.opened_pages()}")
        game.screenshot(output / "registered.png")
        game.keys(again, "Escape")
        game.exit_status(10)
        print(f"score {score}", flush=True)
    except AssertionError as failure:
        game.screenshot(output / "failed.png")
        sys.exit(f"play_and_register.py: {failure}")
    finally:
        game.close()


if __name__ == "__main__":
    main()
