#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Patches the demo with the Linux velkorn-cli and with another build of it
# (velkorn-cli.exe under Wine, velkorn-cli.js under node), each in a folder
# of its own, and checks that both wrote the same bytes, printed the same
# rows and standard error, and ended with the same status (the paths given
# are relative, so the rows are alike on every system).
#
# Usage: demo_check.sh NAME LINUX_CLI RUNNER PROGRAM DEMO_DIR
#   windows: demo_check.sh windows build/velkorn-cli wine64 velkorn-cli.exe examples/demo
#   web:     demo_check.sh web build/velkorn-cli node velkorn-cli.js examples/demo
# Exits 77 (skipped) when there is no Linux program to compare with.
set -euo pipefail
name=$1 linux_cli=$2 runner=$3 other_cli=$4 demo=$5
if [ ! -x "$linux_cli" ]; then
  echo "no Linux velkorn-cli at $linux_cli: build it first (make build), or pass -DVELKORN_LINUX_CLI" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 checks=0
check() {
  checks=$((checks + 1))
  if ! "$@"; then
    failures=$((failures + 1))
    return 1
  fi
}

for side in linux other; do
  mkdir -p "$work/$side/out"
  cp "$demo/demo.pat" "$demo/DEMO.EXE" "$work/$side/"
done
# The same arguments on both; -o names the folder the patched file goes to.
for args in "-o out demo.pat" "--json -o out/json.exe demo.pat" "--json demo.pat" "--json --no-overlap-check -o out/ DEMO.EXE"; do
  # shellcheck disable=SC2086
  (cd "$work/linux" && "$linux_cli" $args > "$work/linux.rows" 2> "$work/linux.err") || echo $? > "$work/linux.status"
  # shellcheck disable=SC2086
  (cd "$work/other" && "$runner" "$other_cli" $args > "$work/other.rows" 2> "$work/other.err") ||
    echo $? > "$work/other.status"
  check cmp "$work/linux.rows" "$work/other.rows" || diff "$work/linux.rows" "$work/other.rows" >&2 || true
  check cmp "$work/linux.err" "$work/other.err" || diff "$work/linux.err" "$work/other.err" >&2 || true
  check test "$(cat "$work/linux.status" 2> /dev/null || echo 0)" = "$(cat "$work/other.status" 2> /dev/null || echo 0)"
  rm -f "$work/linux.status" "$work/other.status"
done
for file in out/DEMO.EXE out/json.exe; do
  check test -s "$work/linux/$file" || echo "the Linux program wrote no $file" >&2
  check cmp "$work/linux/$file" "$work/other/$file" || true
done
# The inputs stay as they were.
check cmp "$demo/DEMO.EXE" "$work/other/DEMO.EXE" || true

echo "$name demo: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
