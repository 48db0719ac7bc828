#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the web page together in BUILD/site/ and zips it into
# BUILD/velkorn-web-VERSION.zip (one folder velkorn-web-VERSION/ holding the
# site), ready for any static host: the page's own files from web/, the
# module (velkorn.mjs, velkorn-core.js, velkorn-core.wasm) that the
# WebAssembly build made, and the licence.
#
# Usage: assemble_web_site.sh BUILD    (make web runs it after the build)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "assemble_web_site: $build is no configured web build (make web)" >&2
  exit 1
fi
site="$build/site"
rm -rf "$site"
mkdir -p "$site"

# --- the module -----------------------------------------------------------------
for file in velkorn.mjs velkorn-core.js velkorn-core.wasm; do
  if [ ! -f "$build/$file" ]; then
    echo "assemble_web_site: no $file in $build: build it first (make web)" >&2
    exit 1
  fi
  cp "$build/$file" "$site/"
done
cp "$source_dir/LICENSE" "$site/LICENSE.txt"

# --- the page --------------------------------------------------------------------
# Its own files from web/ (HTML, CSS, scripts, manifest, service worker), the
# zip library it ships from npm (web/node_modules, pinned by
# web/package-lock.json), the icons; then the service worker is given the
# list of every file of the site, so this comes last.
python3 "$source_dir/web/assemble.py" "$site"

# --- the zip ------------------------------------------------------------------------
name="velkorn-web-$version"
stage="$build/zip"
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage"
cp -R "$site" "$stage/$name"
# The time of the last commit on every entry, so the same sources give the
# same zip.
stamp=$(date -u -d "@$(git -C "$source_dir" log -1 --format=%ct 2> /dev/null || date +%s)" "+%Y-%m-%d %H:%M:%S UTC")
(cd "$stage" && find "$name" -type f | LC_ALL=C sort > files.txt &&
  cmake -E tar cf "$build/$name.zip" --format=zip --mtime="$stamp" --files-from=files.txt)
rm -rf "$stage"
echo "web site in $site, zipped into $build/$name.zip"
