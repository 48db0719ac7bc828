#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make screenshot: runs velkorn on the bundled demo under a virtual X server
# with a small window manager, answers its boxes as a user would (OK to the
# overlap check, a new name in the save requester: the patched file is saved
# in the scratch copy), and writes a PNG of the message-log window once the
# run is done.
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

# The picture shows the path the file was saved to: where the system allows
# a private mount namespace, the run happens in /mnt/mods/demo (a tmpfs of
# its own, gone afterwards), so no path of the machine that made the picture
# is in it; elsewhere in the scratch copy.
private=0
unshare -rm true 2> /dev/null && private=1
if [ "$private" -eq 1 ]; then
  (exec env -u QT_QPA_PLATFORM unshare -rm sh -c \
    'mount -t tmpfs none /mnt && mkdir -p /mnt/mods/demo && cp "$1/demo.pat" "$1/DEMO.EXE" /mnt/mods/demo/ &&
     cd /mnt/mods/demo && exec "$2" demo.pat' _ "$work" "$build/velkorn") > "$work/velkorn.log" 2>&1 &
else
  (cd "$work" && exec env -u QT_QPA_PLATFORM "$build/velkorn" demo.pat) > "$work/velkorn.log" 2>&1 &
fi
app=$!
pids+=("$app")

# Answer each box when it shows; the run is over when the log window has
# been up for a while with no box open.
quiet=0
for _ in $(seq 300); do
  kill -0 "$app" 2> /dev/null || { echo "screenshot: velkorn ended early" >&2; cat "$work/velkorn.log" >&2; exit 1; }
  box=$(xdotool search --onlyvisible --name '^Velkorn v3\.1$' 2> /dev/null | head -1 || true)
  save=$(xdotool search --onlyvisible --name '^Save patched file ' 2> /dev/null | head -1 || true)
  other=$(xdotool search --onlyvisible --name '^(Dump|Open) ' 2> /dev/null | head -1 || true)
  if [ -n "$box" ]; then
    xdotool windowactivate --sync "$box" key Return
    quiet=0
  elif [ -n "$save" ]; then
    # The name field has the focus: a new name, so nothing is replaced.
    xdotool windowactivate --sync "$save" key ctrl+a type --delay 20 "DEMO-PATCHED.EXE"
    sleep 0.3
    xdotool key Return
    quiet=0
  elif [ -n "$other" ]; then
    xdotool windowactivate --sync "$other" key Escape
    quiet=0
  elif xdotool search --onlyvisible --name ' - Message Log$' > /dev/null 2>&1; then
    quiet=$((quiet + 1))
    [ "$quiet" -ge 10 ] && break
  fi
  sleep 0.2
done
if [ "$private" -eq 0 ] && [ ! -s "$work/DEMO-PATCHED.EXE" ]; then
  echo "screenshot: the patched file was not saved" >&2
  exit 1
fi
window=$(xdotool search --onlyvisible --name ' - Message Log$' | head -1)
xdotool windowactivate --sync "$window"
sleep 0.5
mkdir -p "$(dirname "$output")"
import -frame -window "$window" "$output"
echo "screenshot: $output"
