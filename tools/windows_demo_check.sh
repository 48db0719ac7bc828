#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Patches the demo with the Linux velkorn-cli and with velkorn-cli.exe under
# Wine, each in a folder of its own, and checks that both wrote the same
# bytes and printed the same rows (the paths given are relative, so the rows
# are alike on both systems).
#
# Usage: windows_demo_check.sh LINUX_CLI WINE CLI_EXE DEMO_DIR
# Exits 77 (skipped) when there is no Linux program to compare with.
set -euo pipefail
linux_cli=$1 wine=$2 windows_cli=$3 demo=$4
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

for side in linux windows; do
  mkdir -p "$work/$side/out"
  cp "$demo/demo.pat" "$demo/DEMO.EXE" "$work/$side/"
done
# The same arguments on both; -o names the folder the patched file goes to.
for args in "-o out demo.pat" "--json -o out/json.exe demo.pat"; do
  # shellcheck disable=SC2086
  (cd "$work/linux" && "$linux_cli" $args > "$work/linux.rows" 2> "$work/linux.err") || echo $? > "$work/linux.status"
  # shellcheck disable=SC2086
  (cd "$work/windows" && "$wine" "$windows_cli" $args > "$work/windows.rows" 2> "$work/windows.err") ||
    echo $? > "$work/windows.status"
  check cmp "$work/linux.rows" "$work/windows.rows" || diff "$work/linux.rows" "$work/windows.rows" >&2 || true
  check cmp "$work/linux.err" "$work/windows.err" || diff "$work/linux.err" "$work/windows.err" >&2 || true
  check test "$(cat "$work/linux.status" 2> /dev/null || echo 0)" = "$(cat "$work/windows.status" 2> /dev/null || echo 0)"
  rm -f "$work/linux.status" "$work/windows.status"
done
for file in out/DEMO.EXE out/json.exe; do
  check test -s "$work/linux/$file" || echo "the Linux program wrote no $file" >&2
  check cmp "$work/linux/$file" "$work/windows/$file" || true
done
# The inputs stay as they were.
check cmp "$demo/DEMO.EXE" "$work/windows/DEMO.EXE" || true

echo "windows demo: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
