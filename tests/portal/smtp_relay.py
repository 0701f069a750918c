#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A mail relay for the portal's tests: takes SMTP on a free port of 127.0.0.1 and writes each
message, with its envelope, into a file of the folder given:

    smtp_relay.py FOLDER

On start it prints "port N". Each mail becomes FOLDER/mail-K.eml, whose first lines are
"FROM sender" and "TO recipient,..." and, after an empty line, the message as received.
A mail to an address listed in FOLDER/refuse (one a line) is refused with a 550 answer, as
a relay refuses what it cannot take.
"""

import os
import sys
import warnings

warnings.simplefilter("ignore", DeprecationWarning)
import asyncore  # noqa: E402
import smtpd  # noqa: E402


class Relay(smtpd.SMTPServer):
    def process_message(self, peer, mailfrom, rcpttos, data, **kwargs):
        folder = sys.argv[1]
        try:
            with open(os.path.join(folder, "refuse")) as f:
                refused = set(f.read().split())
        except FileNotFoundError:
            refused = set()
        if refused & set(rcpttos):
            return "550 mailbox unavailable"
        taken = [name for name in os.listdir(folder) if name.startswith("mail-")]
        path = os.path.join(folder, "mail-%d.eml" % len(taken))
        with open(path + ".part", "wb") as f:
            f.write(b"FROM " + mailfrom.encode() + b"\nTO " + ",".join(rcpttos).encode() + b"\n\n")
            f.write(data)
        os.rename(path + ".part", path)


relay = Relay(("127.0.0.1", 0), None, decode_data=False)
print("port", relay.socket.getsockname()[1], flush=True)
asyncore.loop()
