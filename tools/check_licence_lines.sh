#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the tracked source files whose first lines lack the licence tag and
# fails when there is one: every source file says which licence it is under.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r -d '' file; do
  case "$file" in
    *.cpp | *.h | *.h.in | *.rc | *.rc.in | *.py | *.sh | *.cmake | *.js | *.mjs | CMakeLists.txt | */CMakeLists.txt | \
      Makefile | .ci/run | *.bash-completion | *.desktop | *.xml | *.svg | *.1.in | *.css | *.html | *.mk | *.manifest | \
      *.manifest.in | *.md | *.pat | .clang-format | .gitignore | .gitattributes | */.gitattributes) ;;
    # Formats without comments (JSON, the Debian changelog), the Debian
    # copyright file (it names the licence in its own fields), the licence
    # itself, and the built-in catalogue, whose bytes are fixed.
    *) continue ;;
  esac
  case "$file" in
    *.md) line='<!-- SPDX-License-Identifier: GPL-3.0-or-later -->' ;;
    *) line='SPDX-License-Identifier: GPL-3.0-or-later' ;;
  esac
  if ! head -n 3 "$file" | grep -qF "$line"; then
    echo "no licence line: $file"
    missing=1
  fi
done < <(git ls-files -z)
exit "$missing"
