#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An HTTP proxy for the tests that fails on purpose: it stands on a free port of 127.0.0.1
in front of a portal on 127.0.0.1 and gives each request to a path the next fault listed for
that path, then passes everything on as it is:

    fault_proxy.py [--port N] UPSTREAM_PORT LOG_FILE [PATH=FAULT,FAULT,...]...

On start it prints "port N": the port given, or else a free one. Each request adds a line "SECONDS PATH FAULT" to LOG_FILE
(SECONDS on the monotonic clock, when the request had arrived whole). The faults:

    pass                 forward it and hand back the portal's answer
    status:CODE[:AFTER]  answer CODE itself (with Retry-After: AFTER), forwarding nothing
    reset                read the request, then reset the connection
    hang:SECONDS         read the request and answer nothing for that long (or until the
                         client gives up), then close
    forward-504          forward it, drop the portal's answer, answer 504 (a gateway timeout)
    forward-slow:SECONDS forward it, then hold the portal's answer back for that long
"""

import socket
import socketserver
import struct
import sys
import threading
import time

arguments = sys.argv[1:]
own_port = 0
if arguments[:1] == ["--port"]:
    own_port = int(arguments[1])
    arguments = arguments[2:]
upstream_port = int(arguments[0])
log_path = arguments[1]
faults = {}
for argument in arguments[2:]:
    path, listed = argument.split("=", 1)
    faults[path] = listed.split(",")
lock = threading.Lock()


def next_fault(path):
    with lock:
        listed = faults.get(path, [])
        return listed.pop(0) if listed else "pass"


def read_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = connection.recv(65536)
        if not chunk:
            return None
        body += chunk
    return head, body


def forward(head, body):
    # One request on its own connection, which the portal closes after its answer.
    lines = [line for line in head.split(b"\r\n") if not line.lower().startswith(b"connection:")]
    request = b"\r\n".join(lines) + b"\r\nConnection: close\r\n\r\n" + body
    with socket.create_connection(("127.0.0.1", upstream_port)) as up:
        up.sendall(request)
        answer = b""
        while True:
            chunk = up.recv(65536)
            if not chunk:
                return answer
            answer += chunk


def plain(code, retry_after=None):
    reason = {429: "Too Many Requests", 500: "Internal Server Error", 502: "Bad Gateway",
              503: "Service Unavailable", 504: "Gateway Timeout"}.get(code, "Error")
    body = reason.encode() + b"\r\n"
    fields = b"Content-Type: text/plain\r\nContent-Length: %d\r\n" % len(body)
    if retry_after is not None:
        fields += b"Retry-After: " + retry_after.encode() + b"\r\n"
    return b"HTTP/1.1 %d %s\r\n" % (code, reason.encode()) + fields + \
        b"Connection: close\r\n\r\n" + body


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        connection = self.request
        request = read_request(connection)
        if request is None:
            return
        head, body = request
        path = head.split(b" ")[1].decode("latin-1")
        fault = next_fault(path)
        with lock:
            with open(log_path, "a") as log:
                log.write("%.3f %s %s\n" % (time.monotonic(), path, fault))
        kind, _, argument = fault.partition(":")
        if kind == "pass":
            connection.sendall(forward(head, body))
        elif kind == "status":
            code, _, after = argument.partition(":")
            connection.sendall(plain(int(code), after or None))
        elif kind == "reset":
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif kind == "hang":
            connection.settimeout(float(argument))
            try:
                while connection.recv(65536):
                    pass
            except socket.timeout:
                pass
        elif kind == "forward-504":
            forward(head, body)
            connection.sendall(plain(504))
        elif kind == "forward-slow":
            answer = forward(head, body)
            time.sleep(float(argument))
            try:
                connection.sendall(answer)
            except OSError:
                pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", own_port), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
