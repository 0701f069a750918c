#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Load on tankrusch-portal with wrk, on loopback only and bounded in time:

  - score submissions at 64 concurrent clients, on SQLite and on PostgreSQL (a server of its
    own, started with Debian's initdb and pg_ctl in a temporary folder);
  - the list page and submissions while 1 000 connections trickle header bytes at a portal
    started under a soft limit of 1 024 open files (as a service's default), and honest list
    fetches while 19 000 idle connections from 400 addresses crowd the connection table;
  - the list page "/" under 256 concurrent readers, with 10 000 accounts and 100 000 listed
    scores in the database, on both engines, side by side with nginx serving the same bytes
    from a file.

It prints requests per second and the p50/p99 latency of each, next to what the processors
allow: every submission checks one argon2id password hash (libsodium's interactive limits),
so the hashes per second of as many separate processes as there are cores (which share
nothing, not even a memory map) are the ceiling. The portal's processor time
per request, taken from /proc, shows how much of a submission is the hash and how much the
rest; processor time below all cores busy is time spent waiting (locks, the disk).

    load.py --portal build/bin/tankrusch-portal [--seconds 10] [--engines sqlite,postgresql]
"""

import argparse
import ctypes
import multiprocessing
import os
import pathlib
import pwd
import re
import resource
import selectors
import shutil
import subprocess
import sys
import tempfile
import threading
import socket
import time
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
import harness  # noqa: E402
import submission  # noqa: E402

FIELD_KEY = "5A17C3E98B2D064F"
PASSWORD = "GurkaTraktor47"
ACCOUNTS = 16
HERE = pathlib.Path(__file__).resolve().parent


def hash_count(seconds, counts, slot):
    """Hashes in one process for `seconds`, into counts[slot]."""
    sodium = ctypes.CDLL("libsodium.so.23")
    if sodium.sodium_init() < 0:
        raise SystemExit("libsodium could not be initialised")
    sodium.crypto_pwhash_opslimit_interactive.restype = ctypes.c_ulonglong
    sodium.crypto_pwhash_memlimit_interactive.restype = ctypes.c_size_t
    ops = sodium.crypto_pwhash_opslimit_interactive()
    mem = sodium.crypto_pwhash_memlimit_interactive()
    sodium.crypto_pwhash_str.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulonglong,
                                         ctypes.c_ulonglong, ctypes.c_size_t]
    out = ctypes.create_string_buffer(128)
    stop = time.monotonic() + seconds
    done = 0
    while time.monotonic() < stop:
        sodium.crypto_pwhash_str(out, PASSWORD.encode(), len(PASSWORD), ops, mem)
        done += 1
    counts[slot] = done


def hash_ceiling(seconds=3.0):
    """argon2id hashes per second in one process alone, and in as many processes as there
    are cores together (the ceiling), with the processor time of one hash then."""

    def run(processes):
        counts = multiprocessing.Array("l", processes)
        pool = [multiprocessing.Process(target=hash_count, args=(seconds, counts, i))
                for i in range(processes)]
        started = time.monotonic()
        for p in pool:
            p.start()
        for p in pool:
            p.join()
        total = sum(counts)
        return total / (time.monotonic() - started), processes * seconds / max(1, total)

    return run(1)[0], *run(os.cpu_count())


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wrk(url, connections, seconds, script=None, env=None):
    threads = min(connections, os.cpu_count())
    command = ["wrk", "-t", str(threads), "-c", str(connections), "-d", f"{seconds}s",
               "--timeout", "10s", "--latency"]
    if script:
        command += ["-s", str(script)]
    done = subprocess.run(command + [url], capture_output=True, text=True, env=env,
                          timeout=seconds + 60)
    if done.returncode != 0:
        raise SystemExit(f"wrk failed: {done.stderr}")
    text = done.stdout

    def milliseconds(label):
        found = re.search(rf"^\s+{label}%\s+([\d.]+)(us|ms|s)\s*$", text, re.MULTILINE)
        value, unit = float(found.group(1)), found.group(2)
        return value * {"us": 0.001, "ms": 1, "s": 1000}[unit]

    requests = int(re.search(r"(\d+) requests in", text).group(1))
    bad = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
    errors = re.search(r"Socket errors: (.*)", text)
    return {"rate": float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1)),
            "p50": milliseconds(50), "p99": milliseconds(99), "requests": requests,
            "bad": int(bad.group(1)) if bad else 0,
            "socket_errors": errors.group(1) if errors else "none"}


class PostgresServer:
    """A PostgreSQL server of its own in a temporary folder, on a Unix socket only."""

    def __init__(self):
        bindir = subprocess.run(["pg_config", "--bindir"], capture_output=True, text=True,
                                check=True).stdout.strip()
        self.bindir = bindir
        self.folder = tempfile.mkdtemp(prefix="tankrusch-load-pg-")
        self.as_postgres = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("postgres")
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            self.as_postgres = ["/usr/sbin/runuser", "-u", "postgres", "--"]
        os.chmod(self.folder, 0o755)
        self.tool("initdb", "-D", f"{self.folder}/data", "-U", "portal", "--auth=trust",
                  "-E", "UTF8")
        options = (f"-c listen_addresses='' -c unix_socket_directories={self.folder} "
                   f"-p 5432 -c max_connections=400")
        self.tool("pg_ctl", "-D", f"{self.folder}/data", "-o", options, "-l",
                  f"{self.folder}/data/server.log", "-w", "-t", "60", "start")
        self.tool("createdb", "-h", self.folder, "-p", "5432", "-U", "portal", "tankrusch")

    def tool(self, name, *args):
        done = subprocess.run(self.as_postgres + [f"{self.bindir}/{name}", *args],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"{name} failed: {done.stdout}{done.stderr}")

    def url(self):
        return f"postgresql://portal@/tankrusch?host={self.folder}&port=5432"

    def sql(self, text):
        done = subprocess.run([f"{self.bindir}/psql", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                               self.folder, "-p", "5432", "-U", "portal", "-d", "tankrusch",
                               "-c", text], capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"psql failed: {done.stderr}")

    def stop(self):
        self.tool("pg_ctl", "-D", f"{self.folder}/data", "-m", "fast", "stop")
        shutil.rmtree(self.folder, ignore_errors=True)


def prepared_portal(program, folder, database):
    """A portal with accounts, a registered build, a competition, and no limit in the way."""
    portal = harness.Portal(program, folder, FIELD_KEY)
    if database:
        portal.env["TANKRUSCH_PORTAL_DATABASE"] = database
    for limit in ("SUBMISSIONS_PER_ACCOUNT", "SUBMISSIONS_PER_ADDRESS", "LOGINS_PER_ACCOUNT",
                  "LOGINS_PER_ADDRESS"):
        portal.env[f"TANKRUSCH_PORTAL_{limit}"] = "1000000000"
    # Every reader of the load comes from 127.0.0.1.
    portal.env["TANKRUSCH_PORTAL_CONNECTIONS_PER_ADDRESS"] = "0"
    portal.start()
    day = lambda offset: time.strftime("%Y-%m-%d", time.gmtime(time.time() + offset * 86400))
    portal.run("competition", "new", "Lasttävlingen", "--start", day(-1), "--end", day(1))
    build = pathlib.Path(folder) / "build"
    build.write_bytes(b"a build for the load\n" * 1000)
    portal.run("builds", "add", str(build))
    crc, size = submission.program_facts(build)
    wanted = []
    for n in range(ACCOUNTS):
        email = f"spelare{n}@example.se"
        portal.run("accounts", "add", email, "--name", f"Spelare {n}", "--confirmed",
                   stdin=PASSWORD + "\n")
        for score in range(8):
            wanted.append(dict(user=email, password=PASSWORD, score=100 + 10 * score,
                               time_ms=300_000, program_crc=crc, program_size=size))
    bodies = submission.Encoder(submission.tool_beside(program), FIELD_KEY).bodies(wanted)
    status, reply = portal.post("/r0002.asp", bodies[0])
    if status != 200 or not reply.startswith("0"):
        raise SystemExit(f"the portal did not accept a submission: {status} {reply!r}")
    lua = pathlib.Path(folder) / "bodies.lua"
    lua.write_text("return {\n" + "".join(f'  "{b}",\n' for b in bodies) + "}\n")
    return portal, lua


SEED_ACCOUNTS = 10_000
SCORES_EACH = 10


def seed_statements(now):
    """10 000 accounts with 10 listed scores each in the running competition."""
    accounts = (
        f"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {SEED_ACCOUNTS})"
        " INSERT INTO accounts (email, email_key, password_hash, display_name, referrer,"
        " confirmed, disabled, created_at)"
        " SELECT 'last' || i || '@example.se', 'last' || i || '@example.se', 'x',"
        " 'Lastspelare ' || i, '', 1, 0, 0 FROM n")
    scores = (
        f"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {SCORES_EACH - 1})"
        " INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
        " program_checksum, program_size, consistency_first, consistency_second, address,"
        " submitted_at, state, flag_reason)"
        " SELECT a.id, 1000 + (a.id * 7 + n.i * 13) % 50000, 300000 + n.i, 0, 'CPU', 0, 0, 0, 0,"
        f" '127.0.0.1', {now - 3600} + n.i, 'listed', '' FROM accounts a, n"
        " WHERE a.email LIKE 'last%'")
    return [accounts, scores, "ANALYZE"]


def seed(folder, postgres):
    statements = seed_statements(int(time.time()))
    if postgres:
        for statement in statements:
            postgres.sql(statement)
        return
    import sqlite3
    database = sqlite3.connect(str(pathlib.Path(folder) / "portal.db"), timeout=30)
    for statement in statements:
        database.execute(statement)
        database.commit()
    database.close()


class Nginx:
    """nginx serving one file as "/" on a free port of 127.0.0.1."""

    def __init__(self, folder, body):
        if not shutil.which("nginx") and not os.path.exists("/usr/sbin/nginx"):
            raise SystemExit("nginx is missing (Debian package nginx)")
        self.folder = pathlib.Path(folder) / "nginx"
        (self.folder / "www").mkdir(parents=True)
        (self.folder / "www" / "index.html").write_bytes(body)
        for path in (folder, self.folder, self.folder / "www"):
            os.chmod(path, 0o755)
        os.chmod(self.folder / "www" / "index.html", 0o644)
        self.port = harness.free_port()
        config = self.folder / "nginx.conf"
        config.write_text(f"""
worker_processes auto;
daemon off;
pid {self.folder}/nginx.pid;
error_log {self.folder}/error.log;
events {{ worker_connections 4096; }}
http {{
    access_log off;
    server {{
        listen 127.0.0.1:{self.port};
        root {self.folder}/www;
        location = / {{
            default_type "text/html; charset=utf-8";
            try_files /index.html =404;
        }}
    }}
}}
""")
        self.process = subprocess.Popen(["/usr/sbin/nginx", "-p", str(self.folder), "-c",
                                         str(config)], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        self.stop()
        raise SystemExit("nginx did not start: " + (self.folder / "error.log").read_text())

    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def list_page_side_by_side(engine, portal, folder, postgres, seconds):
    """The list page at 100 000 scores under 256 readers, then nginx with the same bytes."""
    seed(folder, postgres)
    started = time.monotonic()
    status, _ = portal.get("/")
    first = time.monotonic() - started
    with urllib.request.urlopen(portal.url("/"), timeout=60) as answer:
        body = answer.read()
    print(f"{engine}: list page made from {SEED_ACCOUNTS * SCORES_EACH} scores in "
          f"{first * 1000:.0f} ms (status {status}), {len(body)} bytes", flush=True)
    ours = measured(portal, lambda: wrk(portal.url("/"), 256, seconds))
    report(f"{engine}: list page, 256 readers", ours)
    nginx = Nginx(folder, body)
    try:
        theirs = wrk(nginx.url(), 256, seconds)
    finally:
        nginx.stop()
    print(f"{engine}: nginx, same bytes, 256 readers: {theirs['rate']:.0f}/s, p50 "
          f"{theirs['p50']:.1f} ms, p99 {theirs['p99']:.1f} ms; the portal's list page "
          f"{ours['rate'] / theirs['rate']:.2f} of nginx's requests/s, p99 "
          f"{ours['p99']:.1f} ms", flush=True)


def slow_connections(program, seconds, count=1000, sources=16):
    """`count` connections from `sources` addresses trickling header bytes at a portal started,
    as a service's default would have it, under a soft limit of 1024 open files; meanwhile
    honest list fetches and submissions, each on a new connection from another address."""
    folder = tempfile.mkdtemp(prefix="tankrusch-load-slow-")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(1024, hard), hard))
    try:
        portal, bodies = prepared_portal(program, folder, None)
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    body = re.search(r'"([^"]+)"', pathlib.Path(bodies).read_text()).group(1)
    stop = False

    def opened(i):
        sock = socket.socket()
        sock.bind((f"127.0.10.{1 + i % sources}", 0))
        try:
            sock.connect(("127.0.0.1", portal.port))
            sock.sendall(b"GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ")
        except OSError:
            pass
        return sock

    def trickle(sockets):
        while not stop:
            for i, sock in enumerate(sockets):
                try:
                    sock.sendall(b"x")
                except OSError:
                    sock.close()
                    sockets[i] = opened(i)
            time.sleep(1)

    sockets = [opened(i) for i in range(count)]
    worker = threading.Thread(target=trickle, args=(sockets,))
    worker.start()
    lists, statuses = [], {}
    try:
        time.sleep(2)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            started = time.monotonic()
            status, _ = portal.get("/")
            lists.append((time.monotonic() - started) * 1000 if status == 200 else None)
            status, _ = portal.post("/r0002.asp", body)
            statuses[status] = statuses.get(status, 0) + 1
            time.sleep(0.1)
    finally:
        stop = True
        worker.join()
        for sock in sockets:
            sock.close()
        portal.stop()
        shutil.rmtree(folder, ignore_errors=True)
    served = sorted(ms for ms in lists if ms is not None)
    p99 = served[int(0.99 * (len(served) - 1))] if served else float("nan")
    print(f"sqlite: {count} trickling connections from {sources} addresses, soft limit 1024 at "
          f"the start: {len(served)} of {len(lists)} list fetches served, p50 "
          f"{served[len(served) // 2] if served else float('nan'):.1f} ms, p99 {p99:.1f} ms; "
          f"submissions by status {statuses} (load {os.getloadavg()[0]:.1f})", flush=True)


def crowded_table(program, seconds, count=19000, sources=400):
    """`count` idle connections from `sources` addresses (each in a /24 of its own), opened
    again as soon as the portal closes one, against its table of 10 000; meanwhile honest list
    fetches on new connections from another address. (19 000, not 20 000: this process and
    the portal each have 20 000 descriptors here at most.)"""
    folder = tempfile.mkdtemp(prefix="tankrusch-load-crowd-")
    portal, _ = prepared_portal(program, folder, None)
    portal.stop()
    portal.env.pop("TANKRUSCH_PORTAL_CONNECTIONS_PER_ADDRESS")  # the default limits
    portal.start(portal.port)
    poller = selectors.DefaultSelector()
    stop = False

    def opened(i):
        sock = socket.socket()
        sock.setblocking(False)
        sock.bind((f"127.{20 + (i % sources) // 250}.{(i % sources) % 250}.1", 0))
        try:
            sock.connect_ex(("127.0.0.1", portal.port))
            poller.register(sock, selectors.EVENT_READ, i)
        except OSError:
            pass
        return sock

    def churn(sockets):
        while not stop:
            for key, _ in poller.select(timeout=0.2):
                i = key.data
                poller.unregister(key.fileobj)
                key.fileobj.close()
                sockets[i] = opened(i)
                reopened[0] += 1

    reopened = [0]
    sockets = [opened(i) for i in range(count)]
    worker = threading.Thread(target=churn, args=(sockets,))
    worker.start()
    times = []
    try:
        time.sleep(3)
        end = time.monotonic() + seconds
        while time.monotonic() < end and len(times) < 100:
            # curl in a process of its own: this one's threads would time the churn's turns
            done = subprocess.run(["curl", "-s", "-o", "/dev/null", "-m", "10", "-w",
                                   "%{http_code} %{time_total}", portal.url("/")],
                                  capture_output=True, text=True)
            code, total = (done.stdout.split() + ["0", "0"])[:2]
            times.append(float(total) * 1000 if code == "200" else None)
            time.sleep(0.05)
    except OSError as error:
        times.append(None)
        print(f"an honest fetch failed: {error}", flush=True)
    finally:
        stop = True
        worker.join()
        for sock in sockets:
            sock.close()
        portal.stop()
        shutil.rmtree(folder, ignore_errors=True)
    served = sorted(ms for ms in times if ms is not None)
    within = sum(1 for ms in served if ms <= 1000)
    print(f"sqlite: {count} idle connections from {sources} addresses, opened again when "
          f"closed ({reopened[0]} times): {within} of {len(times)} honest list fetches served "
          f"within 1 s, p50 {served[len(served) // 2] if served else float('nan'):.1f} ms, max "
          f"{served[-1] if served else float('nan'):.1f} ms (load {os.getloadavg()[0]:.1f})",
          flush=True)


def measured(portal, run):
    pid = portal.process.pid
    before, started = cpu_seconds(pid), time.monotonic()
    result = run()
    result["cpu"] = cpu_seconds(pid) - before
    result["wall"] = time.monotonic() - started
    return result


def report(name, result, ceiling=None, hash_cpu=None):
    cores = os.cpu_count()
    per_request = result["cpu"] / max(1, result["requests"]) * 1000
    line = (f"{name}: {result['rate']:.0f}/s, p50 {result['p50']:.1f} ms, p99 "
            f"{result['p99']:.1f} ms, portal CPU {per_request:.2f} ms per request, cores busy "
            f"{result['cpu'] / (result['wall'] * cores):.0%}")
    if ceiling:
        line += (f", {result['rate'] / ceiling:.2f} of the hash ceiling; the hash is "
                 f"{hash_cpu * 1000 / per_request:.0%} of the portal's CPU per submission")
    if result["bad"] or result["socket_errors"] != "none":
        line += f" (non-2xx {result['bad']}, socket errors {result['socket_errors']})"
    print(line, flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--engines", default="sqlite,postgresql")
    args = parser.parse_args()
    if not shutil.which("wrk"):
        raise SystemExit("wrk is missing (Debian package wrk)")
    cores = os.cpu_count()
    one, all_cores, hash_cpu = hash_ceiling()
    print(f"{cores} processors, load average {os.getloadavg()[0]:.1f}; argon2id (interactive "
          f"limits): {1000 / one:.1f} ms per hash in one process, {all_cores:.0f} hashes/s in "
          f"{cores} processes ({hash_cpu * 1000:.1f} ms each) = the submission ceiling",
          flush=True)
    slow_connections(args.portal, args.seconds)
    crowded_table(args.portal, args.seconds)
    for engine in args.engines.split(","):
        folder = tempfile.mkdtemp(prefix=f"tankrusch-load-{engine}-")
        postgres = PostgresServer() if engine == "postgresql" else None
        try:
            portal, bodies = prepared_portal(args.portal, folder,
                                             postgres.url() if postgres else None)
            try:
                env = dict(os.environ, TANKRUSCH_LOAD_BODIES=str(bodies))
                result = measured(portal, lambda: wrk(portal.url("/r0002.asp"), 64,
                                                      args.seconds, HERE / "submit.lua", env))
                report(f"{engine}: submissions, 64 clients", result, all_cores, hash_cpu)
                list_page_side_by_side(engine, portal, folder, postgres, args.seconds)
            finally:
                portal.stop()
        finally:
            if postgres:
                postgres.stop()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
