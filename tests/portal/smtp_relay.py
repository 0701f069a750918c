#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A mail relay for the portal's tests: takes SMTP on a free port of 127.0.0.1 and writes each
message, with its envelope, into a file of the folder given:

    smtp_relay.py FOLDER

On start it prints "port N". Each mail becomes FOLDER/mail-K.eml, whose first lines are
"FROM sender" and "TO recipient,..." and, after an empty line, the message as received.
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
        path = os.path.join(folder, "mail-%d.eml" % len(os.listdir(folder)))
        with open(path + ".part", "wb") as f:
            f.write(b"FROM " + mailfrom.encode() + b"\nTO " + ",".join(rcpttos).encode() + b"\n\n")
            f.write(data)
        os.rename(path + ".part", path)


relay = Relay(("127.0.0.1", 0), None, decode_data=False)
print("port", relay.socket.getsockname()[1], flush=True)
asyncore.loop()
