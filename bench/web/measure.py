#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game in the browser against its goals and the native build, figures as ratios from one
run: the first frame after /spela is requested (goal 1 s, loopback), what /spela transfers
(goal 1 MB, as served), Chromium's CPU while playing against the desktop game's (goal 2x; the
desktop figure comes from bench/desktop/measure-cpu under a virtual X server), and the
WebAssembly simulation's replay of a long record against the native one's.

    measure.py --portal PROGRAM --native-sim PROGRAM --wasm-sim FILE.js [--desktop PROGRAM]
"""

import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests/web"))
import harness  # noqa: E402

FRAME_DRAWN = """
const canvas = document.getElementById("tankrusch-canvas");
if (!canvas) return false;
const data = canvas.getContext("2d").getImageData(0, 250, 400, 1).data;
for (let i = 3; i < data.length; i += 4) if (data[i] !== 255) return false;
return true;
"""

TRANSFERRED = """
const entries = [performance.getEntriesByType("navigation")[0],
                 ...performance.getEntriesByType("resource")];
return entries.map((e) => [e.name, e.transferSize, e.encodedBodySize]);
"""


def first_frame(browser, url):
    driver = browser.driver
    driver.get("about:blank")
    started = time.monotonic()
    driver.get(url)
    while not driver.execute_script(FRAME_DRAWN):
        if time.monotonic() - started > 20:
            raise RuntimeError("no frame within 20 s")
        time.sleep(0.005)
    return time.monotonic() - started


def process_tree_cpu(root):
    """CPU seconds of `root` and all its descendants, from /proc."""
    children = {}
    ticks = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = pathlib.Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        children.setdefault(int(fields[1]), []).append(int(entry))
        ticks[int(entry)] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += ticks.get(pid, 0)
        todo.extend(children.get(pid, []))
    return total / os.sysconf("SC_CLK_TCK")


def browser_cpu(browser, url, seconds):
    """Chromium's share of one core while the game plays (all its processes), and the share
    of the page's own script: a new game every 4 s and the ball launched at once, as the
    desktop measurement plays."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    driver = browser.driver
    first_frame(browser, url)
    root = driver.service.process.pid
    driver.execute_cdp_cmd("Performance.enable", {})
    script0 = script_seconds(driver)
    cpu0, wall0 = process_tree_cpu(root), time.monotonic()
    for _ in range(0, seconds, 4):
        ActionChains(driver).key_down(Keys.F1).key_up(Keys.F1).perform()
        time.sleep(0.3)
        ActionChains(driver).key_down(Keys.SPACE).key_up(Keys.SPACE).perform()
        time.sleep(3.7)
    wall = time.monotonic() - wall0
    return (process_tree_cpu(root) - cpu0) / wall, (script_seconds(driver) - script0) / wall


def script_seconds(driver):
    """The page's own script time (the game's WebAssembly and its glue), in seconds."""
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "ScriptDuration")


def desktop_cpu(program, seconds):
    script = pathlib.Path(__file__).resolve().parents[1] / "desktop/measure-cpu"
    done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", str(script),
                           str(program), "play", str(seconds)], capture_output=True, text=True,
                          timeout=seconds + 60)
    found = re.search(r"([0-9.]+) ?% of one core", done.stdout)
    if not found:
        raise RuntimeError(f"measure-cpu printed no share: {done.stdout}{done.stderr}")
    return float(found.group(1)) / 100


def replay_speed(native, wasm, folder):
    record = folder / "long.rec"
    subprocess.run([native, "--ticks", "40000", "--autopilot", "7", "--write-record",
                    str(record)], stdout=subprocess.DEVNULL, check=True)
    times = {}
    for name, command in (("native", [native]),
                          ("wasm", ["node", "--no-experimental-fetch", wasm])):
        started = time.monotonic()
        subprocess.run(command + ["--record", str(record)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times[name] = time.monotonic() - started
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--native-sim", required=True)
    parser.add_argument("--wasm-sim", required=True)
    parser.add_argument("--desktop", help="the desktop program, for the CPU comparison")
    parser.add_argument("--seconds", type=int, default=20)
    args = parser.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tankrusch-bench-web-"))

    times = replay_speed(args.native_sim, args.wasm_sim, folder)
    print(f"replay of a 40000-tick record: native {times['native']:.2f} s, WebAssembly under "
          f"Node {times['wasm']:.2f} s: {times['wasm'] / times['native']:.2f}x the native time")

    portal = harness.Portal(args.portal, folder / "portal", "5A17C3E98B2D064F").start()
    try:
        browser = harness.Browser(folder / "browser")
        try:
            url = portal.url("/spela")
            frames = [first_frame(browser, url) for _ in range(5)]
            median = statistics.median(frames)
            print(f"first frame after /spela is requested: median {median * 1000:.0f} ms of 5 "
                  f"({', '.join(f'{f * 1000:.0f}' for f in frames)}): {median / 1.0:.2f} of "
                  "the 1 s goal")
            entries = browser.driver.execute_script(TRANSFERRED)
            total = sum(size for _, size, _ in entries)
            for name, size, body in entries:
                print(f"  {size:8d} B transferred ({body} B body) {name}")
            print(f"/spela transfers {total} B: {total / 1e6:.2f} of the 1 MB goal")
            share, script = browser_cpu(browser, url, args.seconds)
            print(f"headless Chromium while playing: {share * 100:.1f} % of one core, of which "
                  f"the page's script {script * 100:.1f} %")
            if args.desktop:
                desktop = desktop_cpu(args.desktop, args.seconds)
                print(f"desktop game while playing: {desktop * 100:.2f} % of one core; "
                      f"Chromium {share / desktop:.1f}x the desktop's (goal at most 2x), the "
                      f"page's script alone {script / desktop:.1f}x")
        finally:
            browser.quit()
    finally:
        portal.stop()
    print(f"machine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
