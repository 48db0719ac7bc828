#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make run: the desktop program on the bundled demo when there is a display,
# the console program otherwise.
set -eu
build=${1:-build}
script=examples/demo/demo.pat
if [ ! -f "$script" ]; then
  echo "The bundled demo is not there yet ($script)." >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/velkorn" ]; then
  exec "$build/velkorn" "$script"
fi
out="$build/demo-output"
mkdir -p "$out"
# Standard input from /dev/null: every requester is answered by an option
# (or counts as cancelled), so make run never stops to ask.
status=0
"$build/velkorn-cli" -o "$out" --overwrite "$script" </dev/null || status=$?
echo
if [ "$status" -ne 0 ]; then
  echo "velkorn-cli reported errors (exit status $status)." >&2
  exit "$status"
fi
echo "The patched program is $out/DEMO.EXE. Run it in DOSBox:"
echo "  dosbox $out/DEMO.EXE                    (with a display)"
echo "  tools/run_in_dosbox.sh $out/DEMO.EXE    (without one)"
