#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the page of Velkorn into a site folder and seals the site.

Copies the page (index.html, page/, the manifest and the service worker),
the zip library it ships (from web/node_modules, installed by `npm ci`), the
log's icon strip and the program icon into SITE. Then it seals the site:
the service worker gets the list of every file in SITE and a version made
from their contents, so it keeps them all for offline use and a changed site
replaces the old one. Run it after everything else is in SITE.

Usage: web/assemble.py SITE
"""

import hashlib
import json
import os
import re
import shutil
import sys

WEB = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(WEB)

# What the page brings, as (source below the top folder, place in the site).
PAGE_FILES = [
    ("web/index.html", "index.html"),
    ("web/manifest.webmanifest", "manifest.webmanifest"),
    ("web/sw.js", "sw.js"),
    ("web/node_modules/fflate/esm/browser.js", "vendor/fflate.js"),
    ("web/node_modules/fflate/LICENSE", "vendor/fflate-LICENSE.txt"),
    ("resources/icons.png", "icons.png"),
    ("data/icons/hicolor/scalable/apps/velkorn.svg", "app-icon.svg"),
    ("data/icons/hicolor/256x256/apps/velkorn.png", "app-icon-256.png"),
]

# Files of the site that the service worker does not keep: itself, and the
# zip of the whole site when it lies there.
NOT_KEPT = re.compile(r"^(sw\.js|.*\.zip)$")


def copy_page(site):
    for source, target in PAGE_FILES:
        path = os.path.join(TOP, source)
        if not os.path.isfile(path):
            hint = " (run `npm ci` in web/)" if "node_modules" in source else ""
            sys.exit(f"assemble.py: missing {source}{hint}")
        os.makedirs(os.path.dirname(os.path.join(site, target)), exist_ok=True)
        shutil.copyfile(path, os.path.join(site, target))
    page = os.path.join(WEB, "page")
    for name in sorted(os.listdir(page)):
        if name.endswith((".js", ".css")):
            os.makedirs(os.path.join(site, "page"), exist_ok=True)
            shutil.copyfile(os.path.join(page, name), os.path.join(site, "page", name))


def site_files(site):
    found = []
    for folder, _, names in os.walk(site):
        for name in names:
            relative = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if not NOT_KEPT.match(relative):
                found.append(relative)
    return sorted(found)


def seal(site):
    files = site_files(site)
    digest = hashlib.sha256()
    for relative in files:
        digest.update(relative.encode() + b"\0")
        with open(os.path.join(site, relative), "rb") as handle:
            digest.update(hashlib.sha256(handle.read()).digest())
    version = digest.hexdigest()[:16]
    worker = os.path.join(site, "sw.js")
    with open(worker, encoding="utf-8") as handle:
        text = handle.read()
    listed = json.dumps(["./"] + [f for f in files if f != "index.html"] + ["index.html"])
    text, versions = re.subn(r'^const SiteVersion = ".*";$', f'const SiteVersion = "{version}";', text, flags=re.M)
    text, lists = re.subn(r"^const SiteFiles = \[.*\];$", f"const SiteFiles = {listed};", text, flags=re.M)
    if versions != 1 or lists != 1:
        sys.exit("assemble.py: sw.js has no place for the version and the file list")
    with open(worker, "w", encoding="utf-8") as handle:
        handle.write(text)
    return version, files


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    site = sys.argv[1]
    os.makedirs(site, exist_ok=True)
    copy_page(site)
    version, files = seal(site)
    print(f"site {site}: {len(files) + 1} files, version {version}")


if __name__ == "__main__":
    main()
