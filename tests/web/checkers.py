# SPDX-License-Identifier: GPL-3.0-or-later
"""The checkers the pages' users' own tools would run, installed from npm into
tests/web/checkers (`npm ci --prefix tests/web/checkers`, done by scripts/install-deps test):
an HTML validator (html-validate, offline) over the markup the portal sends, the axe-core
accessibility engine injected into the page the browser shows, and Lighthouse's audit of a
page for search engines, in a headless Chromium of its own.

Each answers a list of problems, one readable line each; an empty list is a clean page.
"""

import json
import os
import pathlib
import shutil
import subprocess

import harness

FOLDER = pathlib.Path(__file__).resolve().parent / "checkers"
MODULES = FOLDER / "node_modules"
NODE = shutil.which("node") or "/usr/bin/node"


def missing():
    """Why the checkers cannot run, or None when they can."""
    if not shutil.which(NODE):
        return "node is missing; install nodejs"
    for part in ("axe-core/axe.min.js", "html-validate/bin/html-validate.mjs",
                 "lighthouse/cli/index.js"):
        if not (MODULES / part).exists():
            return (f"{MODULES / part} is missing; run npm ci --prefix {FOLDER} "
                    "(scripts/install-deps test does)")
    return None


def require():
    problem = missing()
    if problem:
        raise harness.SetupError(problem)


def validate(markup, name):
    """What the HTML validator finds in `markup`, the page `name` as the portal sent it."""
    # The recommended rules and the document's (doctype, language, title): a page, not a
    # fragment. The site's own stylesheet needs no integrity hash: nothing else is loaded.
    done = subprocess.run(
        [NODE, str(MODULES / "html-validate/bin/html-validate.mjs"), "--stdin",
         "--stdin-filename", name, "--config", str(FOLDER / "htmlvalidate.json"),
         "--formatter", "json"],
        input=markup, capture_output=True, text=True, timeout=60)
    if done.returncode not in (0, 1) or not done.stdout.strip():
        raise harness.SetupError(f"html-validate ended with status {done.returncode}: "
                                 f"{done.stderr.strip()[-2000:]}")
    return [f"{name}:{m['line']}:{m['column']} {m['ruleId']}: {m['message']}"
            for result in json.loads(done.stdout) for m in result["messages"]]


_AXE_SOURCE = None


def accessibility(driver):
    """The violations axe-core finds in the page the browser shows now, with every rule it
    has on (WCAG 2.x A and AA, and its best practices)."""
    global _AXE_SOURCE
    if _AXE_SOURCE is None:
        _AXE_SOURCE = (MODULES / "axe-core/axe.min.js").read_text()
    # The pages allow no scripts of their own; the driver's run in the page all the same.
    driver.execute_script(_AXE_SOURCE)
    result = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document, {resultTypes: ['violations']})"
        "  .then(r => done(r.violations), e => done({error: String(e)}));")
    if isinstance(result, dict):
        raise AssertionError(f"axe-core did not run: {result['error']}")
    page = driver.current_url
    return [f"{page}: {v['id']} ({v['impact']}): {v['help']} at "
            + ", ".join(" ".join(node["target"]) for node in v["nodes"]) for v in result]


def search_engine_audit(url, folder):
    """Lighthouse's SEO score of the page at `url` (0 to 1) and the titles of the audits
    that count against it."""
    done = subprocess.run(
        [NODE, str(MODULES / "lighthouse/cli/index.js"), url, "--only-categories=seo",
         "--output=json", "--quiet", "--no-enable-error-reporting",
         "--chrome-path=" + harness.CHROMIUM,
         "--chrome-flags=--headless --disable-gpu --no-first-run "
         "--disable-background-networking --disable-component-update"
         + (" --no-sandbox" if os.geteuid() == 0 else "")],
        capture_output=True, text=True, timeout=180, cwd=folder,
        env={**os.environ, "CI": "1"})
    if done.returncode != 0:
        raise AssertionError(f"Lighthouse did not audit {url}: {done.stderr.strip()[-2000:]}")
    report = json.loads(done.stdout)
    seo = report["categories"]["seo"]
    failing = [report["audits"][ref["id"]]["title"] for ref in seo["auditRefs"]
               if ref["weight"] > 0 and report["audits"][ref["id"]]["score"] == 0]
    return seo["score"], failing
