#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layer check on a small tree of its own: silent but for its summary on
# includes that point down, and naming each one that does not.
#   tests/tools/check_layers_test.sh SOURCE_DIR
set -euo pipefail
check="$1/tools/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# put PATH LINE...: a file of those lines in the tree
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "${@:2}" >"$tree/$1"
}
expect() {
  if [ "$1" != "$2" ]; then
    printf 'expected:\n%s\ngot:\n%s\n' "$2" "$1"
    exit 1
  fi
}

put src/platform/stream.h '#pragma once' '#include <cstdint>'
put src/platform/file_win32.cpp '#include <windows.h>' '#include "platform/stream.h"'
put src/platform/file_wasm.cpp '#include <emscripten.h>'
put src/image/binary.h '#include "image/set.h"' '#include "platform/stream.h"' '#include "velkorn_version.h"'
put src/app/patcher.h '#include "image/binary.h"' '#include "script/parser.h"'
put src/frontend/qt/main.cpp '#include <QApplication>' '#include <windows.h>' '#include "app/patcher.h"'
order="platform < stream < icons < image < report < catalogue < script < app < frontend"
expect "$("$check" "$tree/src")" "layers: the includes of all 6 files under $tree/src/ point down ($order)"

put src/image/tracking.cpp '#include "image/binary.h"' '  #  include "app/patcher.h"'
put src/report/rows.cpp '#include <QString>' '#include <Windows.h>' '#include <emscripten/bind.h>' \
  '#include "catalogue/ini_parser.h"'
put src/script/table.cpp '#include "nowhere/thing.h"'
put src/web/page.cpp '#include "app/patcher.h"'
status=0
out=$("$check" "$tree/src/") || status=$?
expect "$status" 1
expect "$out" "$tree/src/image/tracking.cpp:2: image/ includes \"app/patcher.h\" of the higher layer app/
$tree/src/report/rows.cpp:1: report/ includes <QString>: Qt belongs to frontend/qt
$tree/src/report/rows.cpp:2: report/ includes <Windows.h> outside a *_win32 file
$tree/src/report/rows.cpp:3: report/ includes <emscripten/bind.h> outside a *_wasm file
$tree/src/report/rows.cpp:4: report/ includes \"catalogue/ini_parser.h\" of the higher layer catalogue/
$tree/src/script/table.cpp:1: includes \"nowhere/thing.h\", which is in no layer
$tree/src/web/page.cpp: web/ is in no layer
layers, lowest first: $order"
echo "the layer check passes a tree that points down and names each include that does not"
