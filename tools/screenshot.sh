#!/usr/bin/env bash
# make screenshot: runs velkorn on the bundled demo under a virtual X server
# with a small window manager, answers its boxes as a user would (OK to the
# overlap check, Cancel to the save requester, so nothing is written), and
# writes a PNG of the message-log window once the run is done.
#
# Usage: tools/screenshot.sh [BUILD_DIR] [OUTPUT]   (build, docs/screenshot.png)
set -euo pipefail
build=$(realpath "${1:-build}")
output=${2:-docs/screenshot.png}
for tool in Xvfb openbox xdotool import xdpyinfo; do
  command -v "$tool" > /dev/null || { echo "screenshot: $tool is missing (make deps installs it)" >&2; exit 1; }
done
[ -x "$build/velkorn" ] || { echo "screenshot: $build/velkorn is not built" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The script runs in a scratch copy, so the repository stays untouched.
cp examples/demo/demo.pat examples/demo/DEMO.EXE "$work/"

Xvfb -displayfd 3 -screen 0 1000x620x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
until xdpyinfo > /dev/null 2>&1; do sleep 0.1; done
openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5

(cd "$work" && exec env -u QT_QPA_PLATFORM "$build/velkorn" demo.pat) > "$work/velkorn.log" 2>&1 &
app=$!
pids+=("$app")

# Answer each box when it shows; the run is over when the log window has
# been up for a while with no box open.
quiet=0
for _ in $(seq 300); do
  kill -0 "$app" 2> /dev/null || { echo "screenshot: velkorn ended early" >&2; cat "$work/velkorn.log" >&2; exit 1; }
  box=$(xdotool search --onlyvisible --name '^Velkorn v3\.1$' 2> /dev/null | head -1 || true)
  save=$(xdotool search --onlyvisible --name '^(Save|Dump|Open) ' 2> /dev/null | head -1 || true)
  if [ -n "$box" ]; then
    xdotool windowactivate --sync "$box" key Return
    quiet=0
  elif [ -n "$save" ]; then
    xdotool windowactivate --sync "$save" key Escape
    quiet=0
  elif xdotool search --onlyvisible --name ' - Message Log$' > /dev/null 2>&1; then
    quiet=$((quiet + 1))
    [ "$quiet" -ge 10 ] && break
  fi
  sleep 0.2
done
window=$(xdotool search --onlyvisible --name ' - Message Log$' | head -1)
xdotool windowactivate --sync "$window"
sleep 0.5
mkdir -p "$(dirname "$output")"
import -frame -window "$window" "$output"
echo "screenshot: $output"
