#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a DOS program in DOSBox without a display and prints what it wrote to
# its standard output (DOS line ends included):
#
#   tools/run_in_dosbox.sh build/demo-output/DEMO.EXE
#
# Exit status: 0 when the program ran, 3 when dosbox is not installed
# (make deps installs it), 4 when DOSBox failed or the program wrote nothing.
set -eu
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PROGRAM.EXE" >&2
  exit 2
fi
if ! command -v dosbox >/dev/null 2>&1; then
  echo "dosbox is not installed (make deps installs it)" >&2
  exit 3
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A short DOS name, whatever the program is called here.
cp "$1" "$work/PROGRAM.EXE"
cat > "$work/dosbox.conf" <<EOF
[sdl]
output=surface
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$work"
c:
PROGRAM.EXE > OUTPUT.TXT
exit
EOF
# Dummy SDL drivers: no window, no sound device. HOME points into the scratch
# folder so that DOSBox leaves no configuration of its own behind.
if ! HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 120 dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.log" 2>&1; then
  cat "$work/dosbox.log" >&2
  exit 4
fi
if [ ! -s "$work/OUTPUT.TXT" ]; then
  echo "the program wrote nothing" >&2
  exit 4
fi
cat "$work/OUTPUT.TXT"
