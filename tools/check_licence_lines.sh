#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the tracked source files whose first lines lack the licence tag and
# fails when there is one: every source file says which licence it is under.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r -d '' file; do
  case "$file" in
    *.cpp | *.h | *.h.in | *.rc | *.py | *.sh | *.cmake | *.js | *.mjs | CMakeLists.txt | */CMakeLists.txt | \
      Makefile | .ci/run | *.bash-completion | *.desktop | *.xml | *.svg | *.1.in | *.css | *.html | *.mk) ;;
    *) continue ;;
  esac
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    echo "no licence line: $file"
    missing=1
  fi
done < <(git ls-files -z)
exit "$missing"
