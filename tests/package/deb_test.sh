#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built Debian package of Velkorn without installing it: the package
# is unpacked into a temporary folder and its programs, desktop entry, MIME
# type, manual pages and shell completion are tried from there.
#
# Usage: tests/package/deb_test.sh PACKAGE.deb
set -uo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root" || exit 1
cli=$root/usr/bin/velkorn-cli
gui=$root/usr/bin/velkorn
export LC_ALL=C.UTF-8

passed=0
failed=0
# A check fails when its command fails or calls fail (which says why, and
# lets the check go on to report the other faults it finds).
check() {  # name command...
  local name=$1 output status=0
  shift
  rm -f "$work/failed"
  output=$("$@" 2>&1) || status=$?
  if [ "$status" -eq 0 ] && [ ! -e "$work/failed" ]; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name"
    printf '%s\n' "$output" | sed 's/^/      /'
  fi
}
fail() {
  printf '%s\n' "$@"
  touch "$work/failed"
  return 1
}

# --- helpers ------------------------------------------------------------------

# The option names on the option lines of a help text (indented, starting
# with a dash), up to the gap before the description.
help_options() {
  sed -nE 's/^[[:space:]]+(-[^[:space:]].*)$/\1/p' | sed -E 's/  .*//' |
    grep -oE -- '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed -E 's/^[ ,]//' | sort -u
}

# The subcommands that `velkorn-cli --help` names as "velkorn-cli NAME ...".
help_commands() {
  sed -nE 's/^(Usage:)?[[:space:]]*velkorn-cli[[:space:]]+([a-z][a-z0-9-]*).*/\2/p' | sort -u
}

render() {  # manual page → text as a reader sees it at 80 columns
  MANWIDTH=80 man -l "$1"
}

# A section (from its heading at the margin to the next) or a subsection
# (heading indented by three) of a rendered page.
section() {
  awk -v name="$1" '$0 == name { on = 1; next } on && /^[^ ]/ { exit } on'
}
subsection() {
  awk -v name="   $1" '$0 == name { on = 1; next } on && (/^   [^ ]/ || /^[^ ]/) { exit } on'
}

words_of() {  # every option-like word of a text
  grep -oE -- '(^|[^A-Za-z0-9-])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u
}

missing_from() {  # expected-list actual-list: the expected names not in actual
  comm -23 <(printf '%s\n' "$1" | sed '/^$/d') <(printf '%s\n' "$2" | sed '/^$/d')
}

# --- the package ----------------------------------------------------------------

contents() {
  local listing expected missing
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
  expected="/usr/bin/velkorn /usr/bin/velkorn-cli /usr/share/applications/velkorn.desktop
    /usr/share/mime/packages/velkorn.xml /usr/share/icons/hicolor/scalable/apps/velkorn.svg
    /usr/share/man/man1/velkorn.1.gz /usr/share/man/man1/velkorn-cli.1.gz
    /usr/share/bash-completion/completions/velkorn-cli /usr/share/doc/velkorn/copyright
    /usr/share/doc/velkorn/changelog.Debian.gz /usr/share/doc/velkorn/README.md
    /usr/share/doc/velkorn/docs/velkorn-cli.md /usr/share/doc/velkorn/docs/script-language.md"
  for size in 16 22 24 32 48 64 128 256; do
    expected+=" /usr/share/icons/hicolor/${size}x${size}/apps/velkorn.png"
  done
  missing=$(missing_from "$(tr -s ' \n' '\n' <<<"$expected" | sort)" "$(sort <<<"$listing")")
  [ -z "$missing" ] || fail "not in the package:" "$missing"
  local outside
  outside=$(grep -v '^/usr/' <<<"$listing" | grep -v '^/$')
  [ -z "$outside" ] || fail "outside /usr:" "$outside"
}

relations() {
  local depends suggests
  depends=$(dpkg-deb -f "$deb" Depends)
  suggests=$(dpkg-deb -f "$deb" Suggests)
  for package in libqt6widgets6 zlib1g libreadline8; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
  done
  ! grep -qE -- '-dev\b|dosbox' <<<"$depends" || fail "Depends names build or optional packages: $depends"
  grep -q '\bdosbox\b' <<<"$suggests" || fail "Suggests lacks dosbox: $suggests"
}

lintian_errors() {
  lintian --fail-on error "$deb"
}

# The icons are committed output of their generator: the package's copies
# must be what it draws now.
icons_drawn() {
  python3 "$source_dir/tools/gen_app_icon.py" "$work/icons" >/dev/null || fail "the generator failed"
  diff -r "$work/icons" "$root/usr/share/icons/hicolor" || fail "run tools/gen_app_icon.py and commit its output"
}

# --- the programs ------------------------------------------------------------------

versions() {
  local out
  for program in "$cli" "$gui"; do
    out=$("$program" --version) || fail "$program --version failed"
    [[ $(head -n 1 <<<"$out") =~ ^Velkorn\ v[0-9]+\.[0-9]+$ ]] || fail "first line: $out"
    grep -q "GNU GPL version 3 or later" <<<"$out" || fail "no licence in: $out"
  done
}

system_libraries() {
  local libraries
  libraries=$(ldd "$cli" "$gui") || fail "ldd failed"
  ! grep -q "not found" <<<"$libraries" || fail "$libraries"
  ! grep -F "$source_dir" <<<"$libraries" || fail "linked against the build tree"
}

demo_run() {
  cp -r "$source_dir/examples/demo" "$work/demo" && mkdir "$work/out" || return 1
  local out status=0
  out=$(cd "$work/demo" && "$cli" -o "$work/out" demo.pat </dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status" "$out"
  grep -q "Patched file was saved" <<<"$out" || fail "$out"
  [ -f "$work/out/DEMO.EXE" ] || fail "no patched program"
  ! cmp -s "$work/demo/DEMO.EXE" "$work/out/DEMO.EXE" || fail "the patched program is unchanged"
  cmp -s "$source_dir/examples/demo/DEMO.EXE" "$work/demo/DEMO.EXE" || fail "the original was changed"
}

# --- desktop entry and MIME type -----------------------------------------------------

mime_type=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' \
  "$root/usr/share/mime/packages/velkorn.xml" 2>/dev/null)

desktop_entry() {
  local entry=$root/usr/share/applications/velkorn.desktop out
  out=$(desktop-file-validate "$entry") || fail "$out"
  # Hints too: two main categories would list Velkorn twice in the menu.
  ! grep -qE 'error:|warning:|hint:' <<<"$out" || fail "$out"
  grep -qx 'Exec=velkorn %f' "$entry" || fail "Exec is not 'velkorn %f'"
  grep -qx 'Icon=velkorn' "$entry" || fail "Icon is not velkorn"
  grep -q "^MimeType=.*$mime_type;" "$entry" || fail "MimeType does not name '$mime_type'"
}

mime_package() {
  local package=$root/usr/share/mime/packages/velkorn.xml
  xmllint --noout "$package" || return 1
  [ -n "$mime_type" ] || fail "no mime-type"
  local globs
  globs=$(xmllint --xpath '//*[local-name()="glob"]/@pattern' "$package")
  grep -q 'pattern="\*\.pat"' <<<"$globs" || fail "no *.pat glob: $globs"
}

# What a file manager would take each file for, with the package's type in a
# MIME database of its own beside the freedesktop.org types.
mime_detection() {
  local db=$work/mime-data
  mkdir -p "$db/mime/packages" "$work/files" "$work/no-home" &&
    cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/velkorn.xml" \
      "$db/mime/packages/" &&
    update-mime-database "$db/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
  cp "$source_dir/examples/demo/demo.pat" "$work/files/demo.pat"
  cp "$source_dir/examples/demo/demo.pat" "$work/files/DEMO.PAT"
  # Comment lines and lower case before the first command.
  printf '# A mod\n\n%%ext ck4\n%%version 1.4\n' >"$work/files/mod.pat"
  # A GIMP pattern: header size, version, width, height, depth, "GPAT", name.
  printf '\0\0\0\x1e\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01GPATx\0\xff' >"$work/files/dots.pat"
  # No name to go by: the contents decide.
  printf '# A mod\n\n%%ext ck4\n%%version 1.4\n' >"$work/files/MODSCRIPT"
  printf '%%ext ck4\n' >"$work/files/notes.txt"
  local file want got
  for pair in "demo.pat $mime_type" "DEMO.PAT $mime_type" "mod.pat $mime_type" "MODSCRIPT $mime_type" \
    "dots.pat image/x-gimp-pat" "notes.txt text/plain"; do
    read -r file want <<<"$pair"
    got=$(XDG_DATA_DIRS=$db XDG_DATA_HOME=$work/no-home gio info -a standard::content-type "$work/files/$file" |
      sed -n 's/.*standard::content-type: //p')
    [ "$got" = "$want" ] || fail "$file is taken for '$got', not '$want'"
  done
}

# The application a file manager picks for patch scripts, from the desktop
# entry alone (no other application or user choice in the way).
default_application() {
  local apps=$work/apps/applications out
  mkdir -p "$apps" && cp "$root/usr/share/applications/velkorn.desktop" "$apps/" &&
    update-desktop-database "$apps" || fail "update-desktop-database failed"
  # GLib lists an entry only when its program is on PATH.
  out=$(PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$work/mime-data:$work/apps" XDG_DATA_HOME=$work/no-home \
    XDG_CONFIG_HOME=$work/no-home XDG_CONFIG_DIRS=$work/no-home gio mime "$mime_type" 2>/dev/null)
  grep -q "^Default application for .*: velkorn.desktop$" <<<"$out" || fail "$out"
}

# --- manual pages ---------------------------------------------------------------------

man_pages_render() {
  local err
  for page in velkorn velkorn-cli; do
    err=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$err" ] || fail "$page.1: $err"
  done
}

# The options a part of a page describes: those of its tag lines (at the
# indent of paragraphs, starting with a dash, after a blank line or another
# tag line of the same entry).
described() {
  awk '/^       -/ && (previous == "" || tag) { print; tag = 1; previous = $0; next }
       { tag = 0; previous = $0 }' | words_of
}

# Every option that a --help lists has its own entry in the manual page, and
# every entry is an option the program takes.
same_options() {  # what help-options page-text
  local missing stale
  missing=$(missing_from "$2" "$(described <<<"$3")")
  [ -z "$missing" ] || fail "$1: listed by --help, not described in data/man/${1%% *}.1.in:" "$missing"
  stale=$(missing_from "$(described <<<"$3")" "$2")
  [ -z "$stale" ] || fail "$1: described in data/man/${1%% *}.1.in, not listed by --help:" "$stale"
}

man_cli_options() {
  local page
  page=$(render "$root/usr/share/man/man1/velkorn-cli.1.gz")
  same_options "velkorn-cli" "$("$cli" --help | help_options)" "$(section OPTIONS <<<"$page")"
}

man_cli_commands() {
  local page commands
  page=$(render "$root/usr/share/man/man1/velkorn-cli.1.gz")
  commands=$("$cli" --help | help_commands)
  [ -n "$commands" ] || fail "velkorn-cli --help names no subcommand"
  for command in $commands; do
    section SYNOPSIS <<<"$page" | grep -q "velkorn-cli $command\b" || fail "SYNOPSIS lacks $command"
    local text
    text=$(section COMMANDS <<<"$page" | subsection "$command")
    [ -n "$text" ] || { fail "no .SS $command under COMMANDS in data/man/velkorn-cli.1.in"; continue; }
    same_options "velkorn-cli $command" "$("$cli" "$command" --help | help_options)" "$text"
  done
}

man_gui_options() {
  local page help
  page=$(render "$root/usr/share/man/man1/velkorn.1.gz")
  help=$("$gui" --help | help_options)
  [ -n "$help" ] || fail "velkorn --help lists no option"
  same_options "velkorn" "$help" "$(section OPTIONS <<<"$page")"
}

# --- shell completion -------------------------------------------------------------------

complete_words() {  # words...: the candidates bash offers for the last word
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _velkorn_cli
    printf "%s\n" "${COMPREPLY[@]}"' \
    "$root/usr/share/bash-completion/completions/velkorn-cli" "$cli" "$@" | sort -u
}

completion() {
  local commands offered missing
  commands=$("$cli" --help | help_commands)
  offered=$(cd "$work" && complete_words "")
  missing=$(missing_from "$commands" "$offered")
  [ -z "$missing" ] || fail "subcommands not offered:" "$missing"
  offered=$(complete_words -)
  missing=$(missing_from "$("$cli" --help | help_options)" "$offered")
  [ -z "$missing" ] || fail "options not offered:" "$missing"
  for command in $commands; do
    offered=$(complete_words "$command" -)
    missing=$(missing_from "$("$cli" "$command" --help | help_options)" "$offered")
    [ -z "$missing" ] || fail "options of $command not offered:" "$missing"
  done
  offered=$(cd "$work" && complete_words --dump-dir "")
  grep -qx 'root/\?' <<<"$offered" || fail "--dump-dir does not offer folders: $offered"
}

check "package holds the programs, entry, type, icons, pages, completion, docs" contents
check "depends on Debian runtime packages, suggests dosbox" relations
check "lintian reports no error" lintian_errors
check "icons are what tools/gen_app_icon.py draws" icons_drawn
check "velkorn-cli and velkorn --version: name, version, licence" versions
check "programs use system libraries only" system_libraries
check "unpacked velkorn-cli runs the demo" demo_run
check "desktop-file-validate accepts the desktop entry" desktop_entry
check "MIME package is valid XML and names the *.pat glob" mime_package
check "MIME database takes scripts for patch scripts, GIMP patterns stay" mime_detection
check "patch scripts open with velkorn.desktop" default_application
check "man --warnings renders both pages cleanly" man_pages_render
check "velkorn-cli.1 describes every option of velkorn-cli --help" man_cli_options
check "velkorn-cli.1 describes every subcommand and its options" man_cli_commands
check "velkorn.1 describes every option of velkorn --help" man_gui_options
check "bash completion offers subcommands and options" completion

echo "deb-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
