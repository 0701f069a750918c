#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A portal for tests and for trying out the game: takes high-score submissions over real
HTTP on 127.0.0.1, checks them the way docs/portal-protocol.md describes, and answers with
the reply it was told to give. It also serves the portal's pages.

    portal_server.py --key 16HEXDIGITS [--port N] [--program-file PATH] [--reply TEXT]

On start it prints "port N". Without --control it then just serves (for playing against
it by hand) and prints one line per submission. With --control it reads commands on stdin,
one per line, and answers each on stdout:

    reply HEX [CODE]   the next replies are these bytes, with HTTP status CODE (200); the
                       game takes only a 2xx reply as the portal's answer, any other CODE
                       (500, 503, 301, ...) plays a failing server, proxy or redirect
    silent             accept the next submissions and never answer them
    program PATH       f8 and f9 must describe this file
    last               the last submission: lines "name HEX-OF-VALUE", then "end"
    pages              the pages requested so far: lines "HEX-OF-PATH", then "end"
    quit

Every command but "last" and "pages" answers "ok".
"""

import argparse
import binascii
import html
import http.server
import os
import re
import sys
import threading
import urllib.parse
import zlib

FIELDS = ["f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "fa", "fb"]
PAGES = {
    "/reg2.htm": "Ok&auml;nt anv&auml;ndarnamn eller fel l&ouml;senord.",
    "/reg3.htm": "Bli medlem i portalen.",
    "/getpass.htm": "Vi skickar ditt l&ouml;senord till din e-mailadress.",
    "/version.htm": "Det finns en nyare version av spelet.",
}
SIGNED_DECIMAL = re.compile(rb"0|-?[1-9][0-9]*")
UNSIGNED_DECIMAL = re.compile(rb"0|[1-9][0-9]*")
PROCESSORS = [b"CPU INTEL 386", b"CPU INTEL 486", b"CPU INTEL PENTIUM", b"CPU MIPS R4000",
              b"CPU ALPHA 21064", b"CPU UNKNOWN"]
LONGEST = {"f1": 64, "f3": 16}


class Portal:
    def __init__(self, key, program_file, reply):
        self.key = key
        self.program_file = program_file
        self.reply = reply
        self.reply_code = 200
        self.silent = False
        self.last = None
        self.pages = []
        self.lock = threading.Lock()
        self.quitting = threading.Event()

    def unscramble(self, text):
        if len(text) % 2 or not re.fullmatch(rb"[0-9A-F]*", text):
            return None
        raw = binascii.unhexlify(text)
        return bytes(b ^ self.key[i % 8] for i, b in enumerate(raw))

    def program_facts(self):
        """CRC-32 and size of the program file as decimal texts; nothing when unreadable."""
        try:
            with open(self.program_file, "rb") as f:
                data = f.read()
        except OSError:
            return None
        return str(zlib.crc32(data)).encode(), str(len(data) % 2**32).encode()

    def check(self, method, path, version, headers, body):
        """The submission's report: name -> bytes, with "problems" listing what is wrong."""
        problems = []
        report = {"method": method.encode(), "path": path.encode(), "body": body}
        report["host"] = (headers.get("Host") or "").encode("latin-1")
        report["user_agent"] = (headers.get("User-Agent") or "").encode("latin-1")
        content_types = headers.get_all("Content-Type") or []
        report["content_type"] = ",".join(content_types).encode("latin-1")
        report["expect"] = (headers.get("Expect") or "").encode("latin-1")
        if method != "POST" or path != "/r0002.asp":
            problems.append("not POST /r0002.asp")
        if version != "HTTP/1.1":
            problems.append("not HTTP/1.1")
        if report["user_agent"] != b"ZureVazu":
            problems.append("user agent")
        if content_types != ["application/x-www-form-urlencoded"]:
            problems.append("content type")
        if "Expect" in headers:
            problems.append("expect header")
        if "Authorization" in headers:
            problems.append("authorization header")
        if re.search(rb"[^\x21-\x7e]", body):
            problems.append("body not plain ASCII")

        pairs = [p.split(b"=", 1) for p in body.split(b"&")]
        keys = [p[0].decode("latin-1") for p in pairs]
        if keys != FIELDS or any(len(p) != 2 for p in pairs):
            problems.append("fields " + ",".join(keys))
            report["problems"] = "; ".join(problems).encode()
            return report
        raw = {k: p[1] for k, p in zip(keys, pairs)}
        plain = {}
        for k in FIELDS:
            if k == "f2":
                plain[k] = raw[k]
                continue
            value = self.unscramble(raw[k])
            if value is None:
                problems.append(k + " not scrambled hex")
                value = b""
            plain[k] = value
        if plain["f2"] != b"2":
            problems.append("f2 not the game number 2")
        for k, longest in LONGEST.items():
            if len(plain[k]) > longest:
                problems.append(f"{k} longer than {longest} bytes")
        if plain["f7"] not in PROCESSORS:
            problems.append("f7 not a processor text")
        for k in ("f4", "f5", "f6"):
            if not SIGNED_DECIMAL.fullmatch(plain[k]):
                problems.append(k + " not signed decimal")
        for k in ("f8", "f9", "fa", "fb"):
            if not UNSIGNED_DECIMAL.fullmatch(plain[k]):
                problems.append(k + " not unsigned decimal")

        values = b"".join(plain[k] + b"\n" for k in FIELDS[:9])
        fa = str(zlib.crc32(values)).encode()
        keyed = self.key + b"".join(plain[k] + b"\n" for k in ("f4", "f5", "f6")) + fa
        fb = str(zlib.crc32(keyed)).encode()
        if plain["fa"] != fa:
            problems.append("fa inconsistent")
        if plain["fb"] != fb:
            problems.append("fb inconsistent")

        facts = self.program_facts() if self.program_file is not None else None
        if plain["f8"] == b"0" and plain["f9"] == b"0":
            report["program"] = b"zero"
        elif self.program_file is None:
            report["program"] = b"unchecked"
        elif facts is None:
            report["program"] = b"unreadable"
            problems.append("program file unreadable")
        elif (plain["f8"], plain["f9"]) == facts:
            report["program"] = b"match"
        else:
            report["program"] = b"mismatch"
            problems.append("program file facts")

        report.update(plain)
        report["problems"] = "; ".join(problems).encode()
        return report


def make_handler(portal):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass  # the account must not end up in any log

        def answer(self, code, content_type, body):
            self.send_response(code)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            report = portal.check("POST", self.path, self.request_version, self.headers, body)
            with portal.lock:
                portal.last = report
                silent, reply, code = portal.silent, portal.reply, portal.reply_code
            if not control:
                shown = {k: report.get(k, b"").decode("latin-1") for k in ("f1", "f4", "program")}
                problems = report["problems"].decode() or "none"
                print(f"submission user={shown['f1']} score={shown['f4']} "
                      f"program={shown['program']} problems={problems}", flush=True)
            if silent:
                # Hold the connection without a word until the client gives up.
                self.connection.settimeout(300)
                try:
                    while not portal.quitting.is_set() and self.connection.recv(1024):
                        pass
                except OSError:
                    pass
                self.close_connection = True
                return
            self.answer(code, "text/plain; charset=iso-8859-1", reply)

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            with portal.lock:
                portal.pages.append(self.path)
            if url.path not in PAGES:
                self.answer(404, "text/html", b"<html><body>Sidan finns inte.</body></html>")
                return
            query = urllib.parse.parse_qs(url.query, encoding="latin-1")
            extra = "".join(f"<p>{html.escape(k)}: {html.escape(v[0])}</p>" for k, v in sorted(query.items()))
            page = f"<html><body><p>{PAGES[url.path]}</p>{extra}</body></html>"
            self.answer(200, "text/html; charset=iso-8859-1",
                        page.encode("latin-1", "xmlcharrefreplace"))

    return Handler


def hexed(value):
    return binascii.hexlify(value).decode()


def serve_commands(portal, server):
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command = words[0]
        with portal.lock:
            if command == "reply":
                portal.reply = binascii.unhexlify(words[1]) if len(words) > 1 else b""
                portal.reply_code = int(words[2]) if len(words) > 2 else 200
                portal.silent = False
                print("ok")
            elif command == "silent":
                portal.silent = True
                print("ok")
            elif command == "program":
                portal.program_file = line.split(" ", 1)[1].rstrip("\n")
                print("ok")
            elif command == "last":
                for name, value in sorted((portal.last or {}).items()):
                    print(name, hexed(value))
                print("end")
            elif command == "pages":
                for path in portal.pages:
                    print(hexed(path.encode("latin-1")))
                print("end")
            elif command == "quit":
                print("ok")
                sys.stdout.flush()
                os._exit(0)  # connections held open by "silent" are not waited for
            else:
                print("unknown command")
        sys.stdout.flush()
    portal.quitting.set()
    server.shutdown()


control = False


def main():
    global control
    parser = argparse.ArgumentParser()
    parser.add_argument("--key", required=True, help="the field key, 16 hex digits")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--program-file", help="the program whose facts f8 and f9 must carry")
    parser.add_argument("--reply", default="0", help="the reply text (default 0: accepted)")
    parser.add_argument("--reply-status", type=int, default=200,
                        help="the HTTP status of the replies (default 200; others are failures)")
    parser.add_argument("--control", action="store_true", help="read commands on stdin")
    args = parser.parse_args()
    key = binascii.unhexlify(args.key)
    if len(key) != 8:
        parser.error("the key must be 16 hex digits")
    control = args.control
    portal = Portal(key, args.program_file, args.reply.encode("latin-1"))
    portal.reply_code = args.reply_status
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(portal))
    server.daemon_threads = True
    print("port", server.server_address[1], flush=True)
    if control:
        threading.Thread(target=serve_commands, args=(portal, server), daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    portal.quitting.set()
    server.server_close()


if __name__ == "__main__":
    main()
