#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed of velkorn-cli against wc -w and cat of the same files.

    tools/bench_speed.py [--cli PATH] [--gui-bench PATH] [--runs N] [--mb N]
                         [--markdown]

Generates the inputs in a temporary folder, runs every case and its
references alternately N times (default 5) side by side, and prints the
medians as a table of ratios; --markdown prints the table for the README's
performance section. The cases:

  patch           a SIZE MB script of %PATCH lines without overlaps on a
                  %MAKEFILE image, --no-overlap-check
  patch + check   the same script ending in %END, the overlap check answered
                  OK (--overlap-check)
  growth          the patch case at SIZE/10 MB and at SIZE MB: the time ratio
                  should be 10
  rows --json     1,000,000 image-message rows: two %PATCHFILE at offset 0 of
                  a 1,000,000-byte image, from two 1 MB files that differ in
                  every byte, --json
  rows plain      the same, plain rows
  rows window     the same run in the Qt window to "Done." (bench/gui, on
                  the offscreen platform; it times itself from the start of
                  the patcher), against the CLI's plain run as a process

Only the standard library and the two reference programs are used.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def patch_script(path, megabytes, end):
    """%PATCH lines like `%PATCH $1A2 $41 $1234W "abc" $12345678L`, each at
    the offset after the previous one's ten bytes."""
    target = int(megabytes * 1000 * 1000)
    lines = []
    size = 0
    offset = 0
    while size < target:
        line = '%%PATCH $%X $41 $1234W "abc" $12345678L\n' % offset
        lines.append(line)
        size += len(line)
        offset += 10
    head = "%%MAKEFILE bench.bin %d\n" % offset
    with open(path, "w", encoding="ascii") as out:
        out.write(head)
        out.writelines(lines)
        if end:
            out.write("%END\n")


def rows_inputs(folder):
    """The script and the two 1 MB files of the image-message case: every
    byte of the second run finds its offset patched before."""
    size = 1000 * 1000
    first = bytes((i * 7) & 0xFF for i in range(size))
    second = bytes(b ^ 0xFF for b in first)
    for name, data in (("a.bin", first), ("b.bin", second)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    path = os.path.join(folder, "rows.pat")
    with open(path, "w", encoding="ascii") as out:
        # %ABORT: no question at the end, so that the window runs as the CLI does.
        out.write("%%MAKEFILE rows.bin %d\n%%PATCHFILE 0 a.bin\n%%PATCHFILE 0 b.bin\n%%ABORT\n" % size)
    return path


def timed(command, cwd):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, stdout=null, stderr=null, stdin=subprocess.DEVNULL, check=False)
        return time.perf_counter() - start


def window_time(command, cwd):
    """The window case times itself (bench/gui): its real time, in seconds."""
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, check=False,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    try:
        return json.loads(result.stdout)["benchmarks"][0]["real_time"] / 1000.0
    except (ValueError, KeyError, IndexError):
        return float("nan")


def medians(cases, runs, cwd):
    """Each case is (name, command); all run alternately, runs rounds."""
    times = {name: [] for name, _ in cases}
    for _ in range(runs):
        for name, command in cases:
            measure = window_time if name == "rows window" else timed
            times[name].append(measure(command, cwd))
    return {name: statistics.median(values) for name, values in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "velkorn-cli"))
    parser.add_argument("--gui-bench", default=os.path.join(ROOT, "build", "velkorn_gui_bench"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--mb", type=float, default=50)
    parser.add_argument("--markdown", action="store_true")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)

    with tempfile.TemporaryDirectory(prefix="velkorn-bench-") as folder:
        big = os.path.join(folder, "patch.pat")
        big_end = os.path.join(folder, "patch-end.pat")
        small = os.path.join(folder, "patch-small.pat")
        small_end = os.path.join(folder, "patch-small-end.pat")
        patch_script(big, args.mb, False)
        patch_script(big_end, args.mb, True)
        patch_script(small, args.mb / 10, False)
        patch_script(small_end, args.mb / 10, True)
        rows = rows_inputs(folder)

        cases = [
            ("patch", [cli, "--no-overlap-check", big]),
            ("patch + check", [cli, "--overlap-check", big_end]),
            ("patch small", [cli, "--no-overlap-check", small]),
            ("patch small + check", [cli, "--overlap-check", small_end]),
            ("wc -w", ["wc", "-w", big]),
            ("cat", ["cat", big]),
            ("rows --json", [cli, "--json", rows]),
            ("rows plain", [cli, rows]),
        ]
        have_gui = os.access(args.gui_bench, os.X_OK)
        if have_gui:
            cases.append(("rows window", [os.path.abspath(args.gui_bench),
                                          "--benchmark_filter=BM_ImageMessageRunToDone/",
                                          "--benchmark_format=json"]))
        got = medians(cases, args.runs, folder)

    wc = got["wc -w"]
    cat = got["cat"]
    table = [
        ("%g MB %%PATCH, --no-overlap-check" % args.mb, got["patch"], wc, cat, "<= 1.0 x wc -w"),
        ("%g MB %%PATCH + %%END, check OK" % args.mb, got["patch + check"], wc, cat, "<= 1.5 x wc -w"),
        ("1,000,000 rows, --json", got["rows --json"], None, None, "< 1.0 s"),
        ("1,000,000 rows, plain", got["rows plain"], None, None, "< 1.0 s"),
    ]
    growth = got["patch"] / got["patch small"]
    growth_check = got["patch + check"] / got["patch small + check"]
    window = got.get("rows window")

    if args.markdown:
        print("| Case | Time | vs `wc -w` | vs `cat` | Target |")
        print("|---|---|---|---|---|")
        for name, seconds, w, c, target in table:
            print("| %s | %.2f s | %s | %s | %s |" % (name, seconds, "%.2f" % (seconds / w) if w else "",
                                                     "%.2f" % (seconds / c) if c else "", target))
        print("| growth %g MB / %g MB, no check | | %.1f x | | 10 x within 20 %% |" % (args.mb, args.mb / 10, growth))
        print("| growth %g MB / %g MB, check OK | | %.1f x | | 10 x within 20 %% |" % (args.mb, args.mb / 10,
                                                                                     growth_check))
        if window is not None:
            print("| 1,000,000 rows in the window to \"Done.\" | %.2f s | %.2f x the CLI's plain run | | <= 1.5 x |"
                  % (window, window / got["rows plain"]))
        print()
        print("Medians of %d alternating runs; `wc -w` %.2f s, `cat` %.2f s on the %g MB script." %
              (args.runs, wc, cat, args.mb))
        return
    print("%-40s %8s %9s %8s  %s" % ("case", "seconds", "/ wc -w", "/ cat", "target"))
    for name, seconds, w, c, target in table:
        print("%-40s %8.2f %9s %8s  %s" % (name, seconds, "%.2f" % (seconds / w) if w else "-",
                                           "%.2f" % (seconds / c) if c else "-", target))
    print("%-40s %8s %9.1f %8s  %s" % ("growth x10 input, no check", "", growth, "", "10 within 20 %"))
    print("%-40s %8s %9.1f %8s  %s" % ("growth x10 input, check OK", "", growth_check, "", "10 within 20 %"))
    if window is not None:
        print("%-40s %8.2f %9.2f %8s  %s" % ("rows in the window / CLI plain", window, window / got["rows plain"],
                                             "", "<= 1.5"))
    else:
        print("(no %s: the window case is skipped)" % args.gui_bench, file=sys.stderr)
    print("medians of %d alternating runs; wc -w %.3f s, cat %.3f s" % (args.runs, wc, cat))


if __name__ == "__main__":
    main()
