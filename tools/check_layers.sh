#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header of a higher layer, so that the
# layers point down only. The layers, lowest first, are the folders of src/:
#   platform < stream < icons < image < report < catalogue < script < app < frontend
# A file may include its own layer and the ones below it; a folder that is no
# layer fails too, so a new one is given its place here. Below frontend/
# nothing includes a GUI toolkit's header: no Qt at all, Win32 only in
# *_win32 files and emscripten only in *_wasm files, which CMake picks for
# their platform. Tests may include anything and are not looked at.
#   tools/check_layers.sh [SOURCE_FOLDER]   (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."
root="${1:-src}"
root="${root%/}"
find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort | awk -v root="$root" '
BEGIN {
  order = "platform stream icons image report catalogue script app frontend"
  count = split(order, names, " ")
  for (i = 1; i <= count; ++i) rank[names[i]] = i
  gsub(" ", " < ", order)
}
# The layer of a path inside the source folder: its first folder.
function LayerOf(path) {
  sub("/.*", "", path)
  return path
}
function Report(text) {
  print text
  failed = 1
}
{
  file = $0
  ++files
  layer = LayerOf(substr(file, length(root) + 2))
  if (!(layer in rank)) {
    Report(file ": " layer "/ is in no layer")
    next
  }
  line = 0
  while ((getline text < file) > 0) {
    ++line
    if (text !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
    quoted = text ~ /^[ \t]*#[ \t]*include[ \t]*"/
    header = text
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", header)
    sub(/[">].*/, "", header)
    where = file ":" line ": "
    if (quoted) {
      # Headers of no folder (velkorn_version.h, made by the build) belong to none.
      if (header !~ /\//) continue
      target = LayerOf(header)
      if (!(target in rank)) {
        Report(where "includes \"" header "\", which is in no layer")
      } else if (rank[target] > rank[layer]) {
        Report(where layer "/ includes \"" header "\" of the higher layer " target "/")
      }
    } else if (layer != "frontend") {
      lower = tolower(header)
      if (header ~ /^Q/) {
        Report(where layer "/ includes <" header ">: Qt belongs to frontend/qt")
      } else if (lower ~ /^(windows|winbase|winuser|wincon|io|direct|shellapi|shlobj|shlwapi|commctrl|commdlg|objbase)\.h$/ && file !~ /_win32\.(cpp|h)$/) {
        Report(where layer "/ includes <" header "> outside a *_win32 file")
      } else if (lower ~ /^emscripten/ && file !~ /_wasm\.(cpp|h)$/) {
        Report(where layer "/ includes <" header "> outside a *_wasm file")
      }
    }
  }
  close(file)
}
END {
  if (failed) {
    print "layers, lowest first: " order
    exit 1
  }
  print "layers: the includes of all " files " files under " root "/ point down (" order ")"
}'
