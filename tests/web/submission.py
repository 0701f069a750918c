# SPDX-License-Identifier: GPL-3.0-or-later
"""A high-score submission made the way the game makes it (see docs/portal-protocol.md), for
tests and benchmarks that log a score in without playing."""

import zlib


def scramble(key, plain):
    return "".join(f"{b ^ key[i % 8]:02X}" for i, b in enumerate(plain))


def body(key_hex, user, password, score, time_ms, speed=40000, processor="CPU INTEL PENTIUM",
         program_crc=0, program_size=0):
    """The form body for one attempt; key_hex is the 16 hex digits of the field key."""
    key = bytes.fromhex(key_hex)
    plain = [user.encode("latin-1"), b"2", password.encode("latin-1"), str(score).encode(),
             str(time_ms).encode(), str(speed).encode(), processor.encode(),
             str(program_crc).encode(), str(program_size).encode()]
    fa = zlib.crc32(b"".join(value + b"\n" for value in plain))
    fb = zlib.crc32(key + b"".join(value + b"\n" for value in plain[3:6]) + str(fa).encode())
    values = [scramble(key, value) for value in plain]
    values[1] = "2"
    values += [scramble(key, str(fa).encode()), scramble(key, str(fb).encode())]
    names = ["f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "fa", "fb"]
    return "&".join(f"{name}={value}" for name, value in zip(names, values))


def program_facts(path):
    """CRC-32 and size of a program file, as the game reports its own."""
    with open(path, "rb") as f:
        data = f.read()
    return zlib.crc32(data), len(data) % 2**32
