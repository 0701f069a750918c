#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Load on tankrusch-portal with wrk, on loopback only and bounded in time:

  - score submissions at 64 concurrent clients, on SQLite and on PostgreSQL (a server of its
    own, started with Debian's initdb and pg_ctl in a temporary folder);
  - the list page "/" under 256 concurrent readers.

It prints requests per second and the p50/p99 latency of each, next to what the processors
allow: every submission checks one argon2id password hash (libsodium's interactive limits),
so the hashes per second that all cores manage are the ceiling. The portal's processor time
per request, taken from /proc, shows how much of a submission is the hash and how much the
rest; processor time below all cores busy is time spent waiting (locks, the disk).

    load.py --portal build/bin/tankrusch-portal [--seconds 10] [--engines sqlite,postgresql]
"""

import argparse
import ctypes
import os
import pathlib
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
import harness  # noqa: E402
import submission  # noqa: E402

FIELD_KEY = "5A17C3E98B2D064F"
PASSWORD = "hemligt123"
ACCOUNTS = 16
HERE = pathlib.Path(__file__).resolve().parent


def hash_ceiling(seconds=3.0):
    """argon2id hashes per second on one core alone and on all cores together, and the
    processor time of one hash when all cores hash."""
    sodium = ctypes.CDLL("libsodium.so.23")
    if sodium.sodium_init() < 0:
        raise SystemExit("libsodium could not be initialised")
    sodium.crypto_pwhash_opslimit_interactive.restype = ctypes.c_ulonglong
    sodium.crypto_pwhash_memlimit_interactive.restype = ctypes.c_size_t
    ops = sodium.crypto_pwhash_opslimit_interactive()
    mem = sodium.crypto_pwhash_memlimit_interactive()
    sodium.crypto_pwhash_str.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulonglong,
                                         ctypes.c_ulonglong, ctypes.c_size_t]

    def run(threads):
        counts = [0] * threads
        cpu = time.process_time()
        stop = time.monotonic() + seconds

        def work(i):
            out = ctypes.create_string_buffer(128)
            while time.monotonic() < stop:
                sodium.crypto_pwhash_str(out, PASSWORD.encode(), len(PASSWORD), ops, mem)
                counts[i] += 1

        pool = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
        started = time.monotonic()
        for t in pool:
            t.start()
        for t in pool:
            t.join()
        return sum(counts) / (time.monotonic() - started), (time.process_time() - cpu) / sum(counts)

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
          f"limits): {1000 / one:.1f} ms per hash on one core, {all_cores:.0f} hashes/s on all "
          f"cores ({hash_cpu * 1000:.1f} ms CPU each) = the submission ceiling", flush=True)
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
                if engine == "sqlite":
                    result = measured(portal, lambda: wrk(portal.url("/"), 256, args.seconds))
                    report(f"{engine}: list page, 256 readers", result)
            finally:
                portal.stop()
        finally:
            if postgres:
                postgres.stop()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
