#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches Debian's zlib source package into DIR (once), for the WebAssembly
# build: emscripten's own zlib is a "port" that it would download while
# building, which fails without a network. The source comes from the
# archive the machine's apt is already set up for, read through a private
# apt configuration inside DIR, so the system's sources list is not changed
# (a fresh machine has no deb-src line there).
#
# Usage: fetch_zlib_source.sh DIR
# Leaves the unpacked source in DIR/zlib (zlib.h and the .c files at its top).
set -euo pipefail
dir=$1
if [ -f "$dir/zlib/zlib.h" ] && [ -f "$dir/zlib/inflate.c" ]; then
  exit 0
fi
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
apt_dir="$dir/apt"
rm -rf "$apt_dir" "$dir/zlib" "$dir/unpack"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dir/unpack"
: > "$apt_dir/none.list"

# The machine's binary archives, as source archives.
found=0
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  if grep -q '^URIs:.*debian' "$sources"; then
    sed -e 's/^Types:.*$/Types: deb-src/' "$sources" > "$apt_dir/parts/$(basename "$sources")"
    found=1
  fi
done
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  if grep -q '^deb .*debian' "$list"; then
    grep '^deb .*debian' "$list" | sed -e 's/^deb /deb-src /' > "$apt_dir/parts/$(basename "$list")"
    found=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "fetch_zlib_source: no Debian archive in the apt sources of this machine" >&2
  exit 1
fi

apt_options=(-q -o "Dir::Etc::SourceList=$apt_dir/none.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update > "$apt_dir/update.log" 2>&1 || {
  cat "$apt_dir/update.log" >&2
  exit 1
}
# Newest first; an archive (a security mirror, say) may list a version it
# does not serve, so each is tried in turn.
versions=$(apt-cache "${apt_options[@]}" showsrc zlib | sed -n 's/^Version: //p' | sort -u -r -V)
for version in $versions; do
  if (cd "$dir/unpack" && apt-get "${apt_options[@]}" source "zlib=$version" > "$apt_dir/source.log" 2>&1); then
    source=$(find "$dir/unpack" -maxdepth 2 -name zlib.h -printf '%h\n' | head -n 1)
    if [ -n "$source" ]; then
      mv "$source" "$dir/zlib"
      rm -rf "$dir/unpack" "$apt_dir/lists" "$apt_dir/cache"
      echo "zlib $version source in $dir/zlib"
      exit 0
    fi
  fi
done
cat "$apt_dir/source.log" >&2
echo "fetch_zlib_source: no zlib source package could be fetched" >&2
exit 1
