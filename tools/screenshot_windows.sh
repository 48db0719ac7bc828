#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make screenshot-windows: runs velkorn.exe on the bundled demo under Wine in
# a Wine desktop on a virtual X server (so the window has the frame Windows
# programs have there), answers its boxes as a user would (OK to the overlap
# check, Cancel to the save requester, so nothing is written), and writes a
# PNG of the message-log window once the run is done. DPI=192 shows it on a
# monitor scaled to 200 % (the Wine prefix's LogPixels).
#
# Usage: [DPI=N] tools/screenshot_windows.sh [WINDOWS_BUILD_DIR] [OUTPUT]
#        (96, build-windows, docs/screenshot-windows.png)
set -euo pipefail
build=$(realpath "${1:-build-windows}")
output=${2:-docs/screenshot-windows.png}
wine=${WINE64:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
for tool in Xvfb import convert "$wine" "$wineserver"; do
  command -v "$tool" > /dev/null || { echo "screenshot: $tool is missing (make screenshot-windows installs it)" >&2; exit 1; }
done
for program in velkorn.exe velkorn_desktop_driver.exe; do
  [ -f "$build/$program" ] || { echo "screenshot: $build/$program is not built (make windows)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
# A prefix of its own: the Wine desktop setting would change how the tests'
# windows are shown.
export WINEPREFIX="$build/wine-screenshot" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2> /dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

dpi=${DPI:-96}
width=$((1000 * dpi / 96)) height=$((620 * dpi / 96))
Xvfb -displayfd 3 -screen 0 ${width}x${height}x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

"$wine" wineboot --init > /dev/null 2>&1 || true
# Every window inside one Wine desktop the size of the screen; the glyphs of
# the title-bar buttons come from Wine's Marlett font.
"$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f > /dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d ${width}x${height} /f > /dev/null 2>&1
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
"$wineserver" -k 2> /dev/null || true
"$wineserver" -p

# The script runs in a scratch copy, so the repository stays untouched.
cp examples/demo/demo.pat examples/demo/DEMO.EXE "$work/"
(cd "$work" && exec timeout -k 5 120 "$wine" "$build/velkorn.exe" demo.pat) > "$work/velkorn.log" 2>&1 &
app=$!
pids+=("$app")
driver="$build/velkorn_desktop_driver.exe"
if ! timeout -k 5 120 "$wine" "$driver" confirm nosave done frame > "$work/driver.log" 2>&1; then
  echo "screenshot: the run did not get to \"Done.\"" >&2
  cat "$work/driver.log" "$work/velkorn.log" >&2
  exit 1
fi
# Let the last paint settle before the picture.
sleep 1
read -r x y w h < <(sed -n 's/^frame: \([-0-9]*\),\([-0-9]*\) \([0-9]*\)x\([0-9]*\)\r\?$/\1 \2 \3 \4/p' "$work/driver.log")
[ -n "${h:-}" ] || { echo "screenshot: no window frame in the driver's output" >&2; exit 1; }
import -window root "$work/desktop.png"
mkdir -p "$(dirname "$output")"
# Without the time stamps ImageMagick adds, so an unchanged window gives the
# same file.
convert "$work/desktop.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$output"
timeout -k 5 30 "$wine" "$driver" close > /dev/null 2>&1 || true
wait "$app" 2> /dev/null || true
echo "screenshot: $output"
