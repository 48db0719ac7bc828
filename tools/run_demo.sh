#!/usr/bin/env bash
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
"$build/velkorn-cli" -o "$out" --overwrite "$script" || true
echo "The patched files are in $out"
