# SPDX-License-Identifier: GPL-3.0-or-later
"""High-score submissions made by the game's own encoder (the tankrusch-form tool), for
tests and benchmarks that log a score in without playing."""

import os
import subprocess
import zlib


class Encoder:
    def __init__(self, tool, key_hex):
        """tool: the tankrusch-form program; key_hex: the 16 hex digits of the field key."""
        self.tool = tool
        self.key_hex = key_hex

    def bodies(self, submissions):
        """The form bodies for dicts of body()'s arguments, in one run of the tool."""
        lines = []
        for s in submissions:
            values = [s["user"], "2", s["password"], str(s["score"]), str(s["time_ms"]),
                      str(s.get("speed", 40000)), s.get("processor", "CPU INTEL PENTIUM"),
                      str(s.get("program_crc", 0)), str(s.get("program_size", 0))]
            if any("\t" in v or "\n" in v for v in values):
                raise ValueError(f"a value with a tab or line end: {values!r}")
            lines.append("\t".join(values))
        text = "".join(line + "\n" for line in lines).encode("latin-1")
        out = subprocess.run([self.tool, "--key", self.key_hex], input=text,
                             capture_output=True, check=True).stdout
        return out.decode("ascii").splitlines()

    def body(self, user, password, score, time_ms, **facts):
        """The form body for one attempt; facts: speed, processor, program_crc, program_size."""
        return self.bodies([dict(user=user, password=password, score=score, time_ms=time_ms,
                                 **facts)])[0]


def tool_beside(program):
    """The tankrusch-form of the build that holds this program."""
    return os.path.join(os.path.dirname(os.path.abspath(program)), "tankrusch-form")


def program_facts(path):
    """CRC-32 and size of a program file, as the game reports its own."""
    with open(path, "rb") as f:
        data = f.read()
    return zlib.crc32(data), len(data) % 2**32
