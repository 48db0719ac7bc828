#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures of Velkorn's page: the site's transfer size, and in headless
Chromium from a local server the module's start and its runs, against the
native velkorn-cli side by side (`make bench-web`).

    bench/web_page.py [--runs N] [--markdown] SITE VELKORN_CLI

  size         every file of the site gzipped (-9), added up (the zip of the
               whole site left out)
  ready        openVelkorn() resolved, in ms after the navigation started,
               for a load of a page that imports velkorn.mjs (the files in
               the browser's cache, as on a visit after the first)
  page ready   the same for index.html: the core open in the page's worker
  demo run     velkorn.run() of the bundled demo, warm (after one run)
  demo diff    velkorn.diff() of the demo's original and its patched output
               (what "Make a script" calls), warm, against the whole process
               of velkorn-cli diff on the same two files
  25,000 lines velkorn.run() of a 25,000-line %PATCH script on a %MAKEFILE
               image (overlap check, saved), warm, against velkorn-cli's
               whole process on the same folder (--json --overlap-check -o),
               the two alternating

Medians of N (5) runs. The page's rows and bytes are checked against the
native program's before anything is timed.
"""

import argparse
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "web"))
from browser import Browser, SiteServer, rows_by_name  # noqa: E402

BENCH_PAGE = """<!DOCTYPE html>
<meta charset="utf-8"><title>bench</title>
<script type="module" src="bench.js"></script>
"""

# Loads the module, then times runs on request; files come from bench/.
BENCH_SCRIPT = """
import { openVelkorn } from "../velkorn.mjs";
const velkorn = await openVelkorn();
window.readyMs = performance.now();
async function files(names) {
  const found = [];
  for (const name of names) {
    const response = await fetch(name);
    found.push({ path: name, data: new Uint8Array(await response.arrayBuffer()) });
  }
  return found;
}
window.timeRuns = async (names, script, answers, count) => {
  const given = await files(names);
  const first = await velkorn.run({ files: given, script, answers });
  const times = [];
  for (let n = 0; n < count; ++n) {
    const start = performance.now();
    await velkorn.run({ files: given, script, answers });
    times.push(performance.now() - start);
  }
  return { times, rows: first.rows, saved: first.saved.map((f) => [f.path, Array.from(f.data)]),
           exitStatus: first.exitStatus };
};
window.timeDiffs = async (original, modified, count) => {
  const [first, second] = await files([original, modified]);
  const made = await velkorn.diff({ original: first, modified: second });
  const times = [];
  for (let n = 0; n < count; ++n) {
    const start = performance.now();
    await velkorn.diff({ original: first, modified: second });
    times.push(performance.now() - start);
  }
  return { times, script: made.script, exitStatus: made.exitStatus };
};
window.benchDone = true;
"""


def transfer_size(site):
    sizes = {}
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, site)
            if relative.endswith(".zip"):
                continue
            with open(path, "rb") as handle:
                sizes[relative] = len(gzip.compress(handle.read(), 9))
    return sizes


def patch_script(lines):
    """The %PATCH lines of tools/bench_speed.py: ten bytes each, no overlap."""
    body = ["%%PATCH $%X $41 $1234W \"abc\" $12345678L\n" % (10 * n) for n in range(lines)]
    return "%%MAKEFILE bench.bin %d\n" % (10 * lines) + "".join(body) + "%END\n"


def native_once(cli, folder, script):
    out = tempfile.mkdtemp(prefix="velkorn-bench-out-")
    try:
        start = time.perf_counter()
        done = subprocess.run(
            [cli, "--json", "--overlap-check", "-o", out + "/", script],
            cwd=folder,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL,
        )
        elapsed = (time.perf_counter() - start) * 1000
        saved = {}
        for name in os.listdir(out):
            with open(os.path.join(out, name), "rb") as handle:
                saved[name] = handle.read()
        rows = [json.loads(line) for line in done.stdout.decode("latin-1").splitlines()]
        return elapsed, rows, done.returncode, saved
    finally:
        shutil.rmtree(out)


def native_diff_once(cli, folder, original, modified):
    start = time.perf_counter()
    done = subprocess.run(
        [cli, "diff", original, modified],
        cwd=folder,
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        stdin=subprocess.DEVNULL,
    )
    return (time.perf_counter() - start) * 1000, done.stdout.decode("latin-1"), done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("site")
    parser.add_argument("cli")
    options = parser.parse_args()
    options.cli = os.path.abspath(options.cli)
    runs = options.runs

    sizes = transfer_size(options.site)
    work = tempfile.mkdtemp(prefix="velkorn-bench-site-")
    try:
        site = os.path.join(work, "site")
        shutil.copytree(options.site, site)
        bench = os.path.join(site, "bench")
        os.makedirs(bench)
        with open(os.path.join(bench, "index.html"), "w") as handle:
            handle.write(BENCH_PAGE)
        with open(os.path.join(bench, "bench.js"), "w") as handle:
            handle.write(BENCH_SCRIPT)
        for name in ("DEMO.EXE", "demo.pat"):
            shutil.copy(os.path.join(TOP, "examples", "demo", name), bench)
        with open(os.path.join(bench, "lines.pat"), "w", encoding="ascii") as handle:
            handle.write(patch_script(25_000))
        # The demo's patched output, for the diff.
        _, _, _, demo_saved = native_once(options.cli, bench, "demo.pat")
        os.makedirs(os.path.join(bench, "patched"))
        with open(os.path.join(bench, "patched", "DEMO.EXE"), "wb") as handle:
            handle.write(demo_saved["DEMO.EXE"])

        server = SiteServer(site)
        browser = Browser()
        try:
            page_ready = []
            for _ in range(runs):
                browser.driver.get(server.url + "index.html")
                browser.wait(lambda: browser.script("return document.documentElement.dataset.ready === 'true'"), 60)
                page_ready.append(float(browser.script("return document.documentElement.dataset.coreReadyMs")))
            ready = []
            for _ in range(runs):
                browser.driver.get(server.url + "bench/index.html")
                browser.wait(lambda: browser.script("return window.benchDone === true"), 60)
                ready.append(browser.script("return window.readyMs"))
            answers = {"overlapCheck": True, "save": True}
            demo = browser.script(
                "return timeRuns(['DEMO.EXE', 'demo.pat'], 'demo.pat', arguments[0], arguments[1])", answers, runs
            )
            diffs = browser.script("return timeDiffs('DEMO.EXE', 'patched/DEMO.EXE', arguments[0])", runs)
            native_diffs = []
            for _ in range(runs):
                elapsed, script, status = native_diff_once(options.cli, bench, "DEMO.EXE", "patched/DEMO.EXE")
                if (script, status) != (diffs["script"], diffs["exitStatus"]):
                    sys.exit("web_page.py: the page's diff of the demo differs from velkorn-cli diff's")
                native_diffs.append(elapsed)
            page_lines, native_lines = [], []
            checked = False
            for _ in range(runs):
                lines = browser.script(
                    "return timeRuns(['lines.pat'], 'lines.pat', arguments[0], 1)", answers
                )
                page_lines.append(lines["times"][0])
                elapsed, rows, status, saved = native_once(options.cli, bench, "lines.pat")
                native_lines.append(elapsed)
                if not checked:
                    page_saved = {os.path.basename(path): bytes(data) for path, data in lines["saved"]}
                    same = (
                        rows_by_name(lines["rows"]) == rows_by_name(rows)
                        and page_saved == saved
                        and lines["exitStatus"] == status
                    )
                    if not same:
                        sys.exit("web_page.py: the page's run of lines.pat differs from velkorn-cli's")
                    checked = True
        finally:
            browser.quit()
            server.stop()
    finally:
        shutil.rmtree(work)

    total_kb = sum(sizes.values()) / 1000
    ready_ms = statistics.median(ready)
    page_ready_ms = statistics.median(page_ready)
    demo_ms = statistics.median(demo["times"])
    diff_ms = statistics.median(diffs["times"])
    native_diff_ms = statistics.median(native_diffs)
    page_ms = statistics.median(page_lines)
    native_ms = statistics.median(native_lines)
    largest = sorted(sizes.items(), key=lambda item: -item[1])[:3]
    table = [
        ("Site transfer size, every file gzipped", f"{total_kb:.0f} KB", "<= 400 KB"),
        ("openVelkorn() resolved after navigation", f"{ready_ms:.0f} ms", "< 500 ms"),
        ("index.html: the core ready in the page's worker", f"{page_ready_ms:.0f} ms", ""),
        ("Demo run, warm", f"{demo_ms:.1f} ms", "< 50 ms"),
        (
            "Demo diff (Make a script), warm",
            f"{diff_ms:.1f} ms (velkorn-cli diff's process {native_diff_ms:.1f} ms)",
            "",
        ),
        (
            "25,000-line %PATCH run, warm",
            f"{page_ms:.1f} ms = {page_ms / native_ms:.2f} x velkorn-cli's process ({native_ms:.1f} ms)",
            "<= 3 x",
        ),
    ]
    if options.markdown:
        print("| Case | Measured | Target |")
        print("|---|---|---|")
        for case, value, target in table:
            print(f"| {case} | {value} | {target} |")
        print()
        print(
            f"Medians of {runs}; largest files gzipped: "
            + ", ".join(f"`{name}` {size / 1000:.0f} KB" for name, size in largest)
            + "."
        )
    else:
        for case, value, target in table:
            print(f"{case:45} {value:55} {target}")


if __name__ == "__main__":
    main()
