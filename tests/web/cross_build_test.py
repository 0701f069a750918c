# SPDX-License-Identifier: GPL-3.0-or-later
"""The same game from two compilers: tankrusch-sim built natively and built to WebAssembly (run
under Node) play the same table of scenarios, and must print the same state after every tick
(the frame's CRC among it), draw the same frame bytes, write the same record bytes (zlib's
stream included) and replay each other's records to the same states.

A planted difference, one tick's input changed for the WebAssembly run only, must be found at
that tick; otherwise the comparison could not fail and proves nothing.

Without the WebAssembly build (no Emscripten: scripts/install-deps web) the test fails and
says so."""

import argparse
import filecmp
import json
import pathlib
import random
import subprocess
import sys
import time


class Scenario:
    def __init__(self, name, ticks, script="", autopilot=None, clock_start=0, frames=False,
                 **cover):
        self.name = name
        self.ticks = ticks
        self.script = script
        self.autopilot = autopilot
        self.clock_start = clock_start
        self.frames = frames  # compare the drawn frames as files, not only their CRC
        # What the scenario is there to cover, checked on the native run so that it keeps
        # covering it: level, balls (at once), games, glue, ground_bounce, late, game_over.
        self.cover = cover


def every(period, ticks, event, first=None):
    start = period - 1 if first is None else first
    return "".join(f"{t} {event}\n" for t in range(start, ticks, period))


def random_keys(seed, ticks):
    """Keys at random and F1 now and then, as the soak test plays; Python's own generator, so
    the script is the same on every machine."""
    rng = random.Random(seed)
    keys = ["left", "right", "space", "up", "down"]
    lines = []
    for t in range(ticks):
        if rng.random() < 0.12:
            lines.append(f"{t} {'keydown' if rng.random() < 0.67 else 'keyup'} "
                         f"{rng.choice(keys)}\n")
        if t % 1500 == 1499:
            lines.append(f"{t} f1\n")
    return "".join(lines)


def scenarios(source):
    recorded = (source / "tests/sim/scripts/level-complete.txt").read_text()
    return [
        Scenario("RecordedPlayToTheNextLevel", 2000, recorded,
                 level=1, balls=2, glue=True, ground_bounce=True),
        # Frames as files cost a PNG each: a few hundred ticks of them.
        Scenario("RecordedPlayFrames", 400, recorded, frames=True),
        Scenario("AutopilotManyLevels", 40000, autopilot=7,
                 level=3, balls=3, glue=True, ground_bounce=True, game_over=True),
        Scenario("AutopilotAcrossTheClockWrap", 12000, autopilot=2,
                 clock_start=0xFFFFFFFF - 60000, level=2, balls=2, glue=True),
        Scenario("AutopilotWithF1Restarts", 16000, every(4000, 16000, "f1"), autopilot=3,
                 games=4, level=1, balls=2, glue=True, ground_bounce=True),
        Scenario("AutopilotWithLateFrames", 12000,
                 every(97, 12000, "late 130") + every(1013, 12000, "late 900", first=500),
                 autopilot=7, late=True, balls=2),
        Scenario("LateFromTheFirstTick", 300, "0 late 45\n1 late 45\n2 keydown space\n"
                 "3 keyup space\n" + every(7, 300, "late 41"), frames=True, late=True),
        Scenario("RandomKeysWithF1", 6000, random_keys(11, 6000), games=4, game_over=True),
    ]


class Runner:
    def __init__(self, native, wasm, node, folder):
        self.native = [str(native)]
        self.wasm = [str(node), "--no-experimental-fetch", str(wasm)]
        self.folder = folder

    def run(self, build, name, arguments, allowed=(0,)):
        """One run of one build; its output lines go to a file, which is returned."""
        out = self.folder / f"{name}.{build}.jsonl"
        err = self.folder / f"{name}.{build}.stderr"
        program = self.native if build == "native" else self.wasm
        with open(out, "wb") as stdout, open(err, "wb") as stderr:
            status = subprocess.run(program + [str(a) for a in arguments], stdout=stdout,
                                    stderr=stderr, timeout=600).returncode
        if status not in allowed:
            raise AssertionError(f"{name}: the {build} build ended with status {status}: "
                                 f"{err.read_text(errors='replace')[-2000:]}")
        return out

    def play(self, build, scenario, script=None, tag=""):
        name = scenario.name + tag
        script_file = self.folder / f"{name}.{build}.script"
        script_file.write_text(scenario.script if script is None else script)
        arguments = ["--ticks", scenario.ticks, "--script", script_file,
                     "--clock-start", scenario.clock_start,
                     "--write-record", self.folder / f"{name}.{build}.record"]
        if scenario.autopilot is not None:
            arguments += ["--autopilot", scenario.autopilot]
        if scenario.frames:
            frames = self.folder / f"{name}.{build}.frames"
            frames.mkdir(exist_ok=True)
            arguments += ["--frames", frames]
        return self.run(build, name, arguments)


def first_difference(a, b):
    """The number of the first line where the files differ (-1 when they do not), and the
    two lines there."""
    with open(a, "rb") as fa, open(b, "rb") as fb:
        for number, (la, lb) in enumerate(zip(fa, fb)):
            if la != lb:
                return number, la, lb
        rest_a, rest_b = fa.readline(), fb.readline()
        if rest_a or rest_b:
            return -1 if rest_a == rest_b else number + 1, rest_a, rest_b
    return -1, b"", b""


def coverage(states_file):
    seen = {"level": 0, "balls": 0, "games": 1, "glue": False, "ground_bounce": False,
            "late": False, "game_over": False}
    previous_record_start = None
    with open(states_file) as lines:
        for line in lines:
            state = json.loads(line)
            seen["level"] = max(seen["level"], state.get("level", 0))
            seen["balls"] = max(seen["balls"], len(state.get("balls", [])))
            truck = state.get("truck", {})
            seen["glue"] |= truck.get("glue", False)
            seen["ground_bounce"] |= truck.get("groundBounce", False)
            seen["late"] |= state["tick"] > 0 and not state["drawn"]
            seen["game_over"] |= state["gameOver"]
            # A new game starts its frames again: frameCount falls back.
            if previous_record_start is not None and state["frameCount"] < previous_record_start:
                seen["games"] += 1
            previous_record_start = state["frameCount"]
    return seen


def check_coverage(scenario, seen):
    problems = []
    for what, wanted in scenario.cover.items():
        if isinstance(wanted, bool):
            if wanted and not seen[what]:
                problems.append(f"never {what}")
        elif seen[what] < wanted:
            problems.append(f"{what} reached {seen[what]}, not {wanted}")
    return problems


def compare_scenario(runner, scenario):
    problems = []
    native = runner.play("native", scenario)
    wasm = runner.play("wasm", scenario)
    line, a, b = first_difference(native, wasm)
    if line >= 0:
        problems.append(f"state differs after tick {line}:\n  native {a[:400]!r}\n"
                        f"  wasm   {b[:400]!r}")
    name = scenario.name
    records = [runner.folder / f"{name}.{build}.record" for build in ("native", "wasm")]
    if records[0].read_bytes() != records[1].read_bytes():
        problems.append("the records' bytes differ")
    if scenario.frames:
        dirs = [runner.folder / f"{name}.{build}.frames" for build in ("native", "wasm")]
        names = sorted(p.name for p in dirs[0].iterdir())
        if not names:
            problems.append("no frame was drawn")
        if names != sorted(p.name for p in dirs[1].iterdir()):
            problems.append("the builds drew frames in different ticks")
        else:
            _, mismatch, errors = filecmp.cmpfiles(dirs[0], dirs[1], names, shallow=False)
            if mismatch or errors:
                problems.append(f"frames differ: {(mismatch + errors)[:5]}")
    # Each build plays the native build's record; both must tell the same game. The
    # simulation goes on after a game over, which the record then holds too: a replay stops
    # there with status 2, and both builds must say so alike.
    replays = [runner.run(build, name + ".replay", ["--record", records[0]], allowed=(0, 2))
               for build in ("native", "wasm")]
    line, a, b = first_difference(*replays)
    if line >= 0:
        problems.append(f"the record's replay differs after tick {line}")
    errors = [runner.folder / f"{name}.replay.{build}.stderr" for build in ("native", "wasm")]
    if errors[0].read_bytes() != errors[1].read_bytes():
        problems.append("the record's replay ends differently: "
                        f"{errors[0].read_text()!r} / {errors[1].read_text()!r}")
    if replays[0].stat().st_size == 0:
        problems.append("the record replays to nothing")
    problems += check_coverage(scenario, coverage(native))
    return problems


def planted_difference_is_found(runner, scenario):
    """The WebAssembly build plays the script with one launch a tick later."""
    lines = scenario.script.splitlines(keepends=True)
    for i, line in enumerate(lines):
        fields = line.split()
        if fields and fields[0].isdigit() and fields[1:] == ["keydown", "space"]:
            tick = int(fields[0])
            lines[i] = f"{tick + 1} keydown space\n"
            break
    else:
        raise AssertionError(f"{scenario.name} has no launch to move")
    native = runner.folder / f"{scenario.name}.native.jsonl"
    wasm = runner.play("wasm", scenario, "".join(lines), tag=".planted")
    line, _, _ = first_difference(native, wasm)
    if line < 0:
        return f"the planted difference at tick {tick} went unnoticed"
    if line < tick:
        return f"the planted difference at tick {tick} was reported at tick {line}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native-sim", required=True)
    parser.add_argument("--wasm-sim", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--source", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--only", help="run only the scenario of this name")
    args = parser.parse_args()

    if not pathlib.Path(args.wasm_sim).is_file():
        print(f"FAIL: no WebAssembly build of the simulation at {args.wasm_sim}: Emscripten "
              "is missing or the build tankrusch-wasm failed (scripts/install-deps web, then "
              "build again)")
        return 1
    folder = pathlib.Path(args.output)
    folder.mkdir(parents=True, exist_ok=True)
    runner = Runner(args.native_sim, args.wasm_sim, args.node, folder)
    table = scenarios(pathlib.Path(args.source))
    failed = 0
    for scenario in table:
        if args.only and scenario.name != args.only:
            continue
        started = time.monotonic()
        problems = compare_scenario(runner, scenario)
        if scenario is table[0] and not problems:
            planted = planted_difference_is_found(runner, scenario)
            if planted:
                problems.append(planted)
        print(f"{'ok  ' if not problems else 'FAIL'} {scenario.name} ({scenario.ticks} ticks, "
              f"{time.monotonic() - started:.1f} s)", flush=True)
        for problem in problems:
            print(f"     {problem}")
        failed += bool(problems)
    print(f"{failed} of {len(table)} scenarios differ" if failed else "all scenarios agree")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
