#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop test of velkorn.exe: runs it on a copy of the demo under Wine on
# a virtual X server, as a person would. The driver answers the overlap box
# with OK and the save requester, then checks the log window: its rows and
# icons, the layout at 800 x 480 and after a resize to 400 x 200, the focus
# on Close at "Done.". The first run saves under a new name and ends with
# Return on Close; the second saves over the input (answering the
# requester's own question whether to replace it) and ends with the close box;
# the third saves nothing and uses the log: selection, clipboard, tooltip and
# "Save log as..."; the fourth starts with no argument, opens the script in
# the open requester, runs it again with F5 and closes with Escape; the
# fifth saves into a folder where no file can be made (sysfs refuses even
# root), is told why and asked again, and saves elsewhere; "Save log as..."
# there gives the reason too. The sixth runs on a monitor scaled to 200 %.
#
# Usage: desktop_test.sh WINE VELKORN_EXE DRIVER_EXE DEMO_DIR
# The test makes a Wine prefix of its own, with its own wineserver: Wine's
# desktop belongs to the display it was started on, and a shared one may have
# been started by other tests without this display.
set -euo pipefail
wine=$1
for tool in Xvfb "$wine"; do
  command -v "$tool" > /dev/null || { echo "desktop test: $tool is missing (make windows installs it)" >&2; exit 1; }
done
velkorn=$(realpath "$2") driver=$(realpath "$3") demo=$(realpath "$4")
wineserver="$(dirname "$(command -v "$wine")")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver

work=$(mktemp -d)
pids=()
cleanup() {
  [ -z "${WINEPREFIX:-}" ] || "$wineserver" -k 2> /dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Room for the window at 200 %.
Xvfb -displayfd 3 -screen 0 1800x1200x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "desktop test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One server for all the runs below, started before anything else uses the
# prefix.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
timeout -k 5 180 "$wine" wineboot --init > "$work/wineboot.log" 2>&1 || true

# A folder name with a space and letters beyond ASCII: UTF-8 inside the
# program, UTF-16 at the system's calls.
folder="$work/démo ü"
mkdir "$folder"
cp "$demo/demo.pat" "$demo/DEMO.EXE" "$folder/"
# The folder as Wine names it: the Unix root is drive Z:.
windows_folder="Z:${folder//\//\\}"

# Runs velkorn.exe in the folder with the arguments in the array arguments,
# and the driver with the steps given; both are bounded in time. Sets status
# (the program's exit status) and leaves the driver's output in
# $work/driver.log.
run() {
  (cd "$folder" && exec timeout -k 5 120 "$wine" "$velkorn" "${arguments[@]}") > "$work/velkorn.log" 2>&1 &
  local app=$!
  pids+=("$app")
  timeout -k 5 120 "$wine" "$driver" "$@" > "$work/driver.log" 2>&1 &
  local steps=$!
  pids+=("$steps")
  # A program that ends early leaves the driver nothing to wait for.
  local grace=0
  while kill -0 "$steps" 2> /dev/null; do
    if ! kill -0 "$app" 2> /dev/null; then
      grace=$((grace + 1))
      [ "$grace" -ge 50 ] && kill "$steps" 2> /dev/null
    fi
    sleep 0.1
  done
  if ! wait "$steps"; then
    fail "the driver did not finish its steps: $*"
    cat "$work/driver.log" "$work/velkorn.log" >&2
  fi
  status=0
  wait "$app" || status=$?
}

expect_line() {
  grep -qxF -- "$1" "$work/driver.log" || fail "no line \"$1\" in the driver's output"
}

expected_rows() {
  cat << ROWS
0	WARNING: size of file "DEMO.EXE" is ignored (size is 96 bytes)
2	Executable "DEMO.EXE" opened for patching
0	Binary reports issue(s) for script line 22:
3	WARNING: Trying to patch offset \$45 (=69) to value \$50 (=80 ='P'). Offset has already been patched to \$70 (=112 ='p') before
3	WARNING: Trying to patch offset \$46 (=70) to value \$41 (=65 ='A'). Offset has already been patched to \$61 (=97 ='a') before
3	WARNING: Trying to patch offset \$47 (=71) to value \$54 (=84 ='T'). Offset has already been patched to \$74 (=116 ='t') before
3	WARNING: Trying to patch offset \$48 (=72) to value \$43 (=67 ='C'). Offset has already been patched to \$63 (=99 ='c') before
3	WARNING: Trying to patch offset \$49 (=73) to value \$48 (=72 ='H'). Offset has already been patched to \$68 (=104 ='h') before
3	WARNING: Trying to patch offset \$4A (=74) to value \$45 (=69 ='E'). Offset has already been patched to \$65 (=101 ='e') before
3	WARNING: Trying to patch offset \$4B (=75) to value \$44 (=68 ='D'). Offset has already been patched to \$64 (=100 ='d') before
2	Found end command. Parsing stopped at line 34.
2	75 Byte(s) accessed, 63 Byte(s) modified in "DEMO.EXE". (mod ratio >= 49.21%)
0	WARNING: The patch at line 17 is partially overwritten by the patch at line 22
2	Patched file was saved to "$1"
ROWS
}

check_rows() {
  grep -P '^-?\d\t' "$work/driver.log" > "$work/rows.txt" || true
  expected_rows "$1" > "$work/expected.txt"
  diff -u "$work/expected.txt" "$work/rows.txt" >&2 || fail "the log's rows differ from the expected ones"
}

check_patched() {
  local file=$1
  [ -f "$file" ] || { fail "$file was not saved"; return; }
  # An executable with the new message, and the note in its new paragraphs.
  [ "$(head -c 2 "$file")" = MZ ] || fail "$file is not an executable"
  grep -qa "Hello from Velkorn: this message was PATCHED." "$file" || fail "$file lacks the patched message"
  grep -qa "Patched by the demo." "$file" || fail "$file lacks the note in the new paragraphs"
}

# 1: the script by its full path; save under a new name; Return on Close
# ends the program.
arguments=("$windows_folder\\demo.pat")
run confirm save PATCHED.EXE done layout rows resize 400 200 return
expect_line "box: Check for patches that get overwritten by other patches?"
expect_line 'requester: Save patched file "DEMO.EXE" as...'
expect_line "filled in: DEMO.EXE"
expect_line "types: Executables (*.exe) | All files (*.*)"
expect_line "status: Done."
for line in "client: 800x480" "list: 5,5 790x440" "button: 5,450 790x25" \
  "client: 400x200" "list: 5,5 390x160" "button: 5,170 390x25"; do
  expect_line "$line"
done
expect_line "icon: 20x16"
[ "$(grep -cxF 'focus: Button "Close"' "$work/driver.log")" -eq 2 ] || fail "Close did not have the focus at \"Done.\""
check_rows "$windows_folder\\PATCHED.EXE"
check_patched "$folder/PATCHED.EXE"
cmp -s "$demo/DEMO.EXE" "$folder/DEMO.EXE" || fail "the input file was changed"
[ "$status" -eq 0 ] || fail "velkorn.exe ended with status $status after Return on Close"

arguments=(demo.pat)
# 2: keep the name filled in, the input file, and replace it; the close box
# ends the program.
run confirm save - done rows close
grep -q '^replace: ' "$work/driver.log" || fail "the save requester did not ask before replacing the input"
check_rows "$windows_folder\\DEMO.EXE"
cmp -s "$folder/PATCHED.EXE" "$folder/DEMO.EXE" || fail "the replaced input differs from the file saved under a new name"
[ "$status" -eq 0 ] || fail "velkorn.exe ended with status $status after the close box"

# 3: no save; then the keyboard and the mouse on the log: Tab to the list,
# Ctrl+A and Ctrl+C put every row on the clipboard, a row's tooltip is its
# whole text, and the context menu's "Save log as..." (above "Run again")
# saves the log.
rm -f "$folder/PATCHED.EXE"
cp "$demo/DEMO.EXE" "$folder/"
run confirm nosave done key tab layout key ctrl+a key ctrl+c clipboard tip 3 key shift+f10 key up key up key return \
  save LOG.TXT close
[ ! -e "$folder/PATCHED.EXE" ] && cmp -s "$demo/DEMO.EXE" "$folder/DEMO.EXE" || fail "a cancelled save wrote a file"
expect_line "focus: SysListView32 \"\""
expect_line 'requester: Save log as...'
expect_line "filled in: velkorn-log.txt"
expect_line "types: "
expected_rows "" | sed '$d' | cut -f 2 > "$work/log.txt"
echo "Patched file was NOT saved" >> "$work/log.txt"
sed -n 's/^clip: //p' "$work/driver.log" | diff -u "$work/log.txt" - >&2 || fail "the clipboard does not hold every row"
expect_line "tip: $(sed -n 4p "$work/log.txt")"
for _ in $(seq 50); do [ -f "$folder/LOG.TXT" ] && break; sleep 0.1; done
diff -u "$work/log.txt" "$folder/LOG.TXT" >&2 || fail "the saved log differs from the rows"
[ "$status" -eq 0 ] || fail "velkorn.exe ended with status $status after the close box"

# 4: started with no argument, the script is picked in the open requester;
# F5 runs it again in the same window, on an emptied log; Escape closes.
arguments=()
run open demo.pat confirm nosave done rows key f5 confirm nosave done rows key escape
expect_line "requester: Open patch script file..."
expect_line "types: Patch scripts (*.pat) | All files (*.*)"
[ "$(grep -cxF "1	Patched file was NOT saved" "$work/driver.log")" -eq 2 ] ||
  fail "the script picked in the open requester did not run twice"
[ "$(grep -cP '^-?\d\t' "$work/driver.log")" -eq 28 ] || fail "the second run did not start on an empty log"
[ "$status" -eq 0 ] || fail "velkorn.exe ended with status $status after Escape"

# 5: the first save fails; the row after the error says why, and the
# requester comes again at the path that failed.
if [ -d /sys/kernel ] && ! touch /sys/kernel/velkorn-probe 2> /dev/null; then
  ln -s /sys/kernel "$folder/locked"
  arguments=(demo.pat)
  run confirm save 'locked\DEMO.EXE' save '..\PATCHED.EXE' done rows \
    key tab key shift+f10 key up key up key return save 'locked\LOG.TXT' confirm close
  [ "$(grep -cxF 'requester: Save patched file "DEMO.EXE" as...' "$work/driver.log")" -eq 2 ] ||
    fail "a failed save did not bring the requester back"
  [ "$(grep -cxF 'filled in: DEMO.EXE' "$work/driver.log")" -eq 2 ] ||
    fail "the second requester did not start at the failed path"
  grep -P '^-?\d\t' "$work/driver.log" | tail -n 3 > "$work/rows.txt"
  cat > "$work/expected.txt" << ROWS
1	ERROR: cannot write "$windows_folder\locked\DEMO.EXE"
2	Reason: Permission denied. Choose another path for "DEMO.EXE", or cancel to leave it unsaved.
2	Patched file was saved to "$windows_folder\PATCHED.EXE"
ROWS
  diff -u "$work/expected.txt" "$work/rows.txt" >&2 || fail "a failed save does not say why, or the second try was not saved"
  check_patched "$folder/PATCHED.EXE"
  expect_line "box: ERROR: cannot write \"$windows_folder\\locked\\LOG.TXT\""
  expect_line "Reason: Permission denied."
  [ "$status" -eq 0 ] || fail "velkorn.exe ended with status $status after the close box"
  rm "$folder/locked"
else
  echo "desktop test: no folder that refuses root here (sysfs); the failed save is not tried" >&2
fi

# 6: at 192 DPI every size doubles: the window, the margins, the Close
# button and the icons, scaled from the strip.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f > /dev/null 2>&1
"$wineserver" -k 2> /dev/null || true
"$wineserver" -w 2> /dev/null || true
"$wineserver" -p
run confirm nosave done layout resize 800 400 close
for line in "client: 1600x960" "list: 10,10 1580x880" "button: 10,900 1580x50" "icon: 40x32" \
  "client: 800x400" "list: 10,10 780x320" "button: 10,340 780x50"; do
  expect_line "$line"
done

if [ "$failures" -gt 0 ]; then
  echo "desktop test: $failures check(s) failed" >&2
  exit 1
fi
echo "desktop test: velkorn.exe ran the demo six times, saved it three times (once after a failed save), copied and saved its log, and scaled to 200 %"
