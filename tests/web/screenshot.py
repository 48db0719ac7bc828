#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures of the page after a run of the bundled demo whose patched file
was saved, for the README (`make screenshot-web`): one of a desktop browser
window, one of the whole page 360 pixels wide, as on a phone; and one of
"Make a script" with the demo's script, made from its original and its
patched output.

Usage: tests/web/screenshot.py SITE WIDE.png NARROW.png MAKE.png
"""

import os
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, SiteServer  # noqa: E402

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo")


def demo_run(browser):
    driver = browser.driver
    driver.find_element(By.ID, "folder-input").send_keys(os.path.abspath(DEMO))
    browser.wait(lambda: browser.script("return document.querySelectorAll('#found-rows tr').length") == 2)
    driver.find_element(By.ID, "run-button").click()
    for number in ("1", "2"):  # the overlap question (Yes), the save requester (Save)
        browser.wait(
            lambda: browser.script("return document.getElementById('ask').open")
            and browser.script("return document.getElementById('ask').dataset.question") == number
        )
        driver.find_element(By.ID, "ask-yes").click()
    browser.wait(lambda: browser.script("return document.getElementById('status').textContent") == "Done.")
    # The log's first row has the keyboard focus, as after a look through it.
    browser.script("document.activeElement.blur()")


def demo_script(browser):
    """The demo's original and the file its run saved, in "Make a script"."""
    driver = browser.driver
    demo_run(browser)
    patched = os.path.join(browser.downloads, "DEMO.EXE")
    browser.wait(lambda: os.path.exists(patched) and not os.path.exists(patched + ".crdownload"))
    with tempfile.TemporaryDirectory(prefix="velkorn-shot-") as folder:
        # The patched file under its own name, as a modder keeps the copy.
        with open(patched, "rb") as source, open(os.path.join(folder, "DEMO.EXE"), "wb") as target:
            target.write(source.read())
        driver.find_element(By.ID, "mode-make").click()
        driver.find_element(By.ID, "modified-input").send_keys(os.path.join(folder, "DEMO.EXE"))
        browser.wait(lambda: browser.script("return document.documentElement.dataset.madeStatus") == "0")
    browser.script("document.activeElement.blur()")


def picture(site, width, height, path, whole_page, visit=demo_run):
    server = SiteServer(site)
    browser = Browser(width=width, height=height)
    try:
        browser.open(server.url)
        visit(browser)
        # The picture is of exactly that size (a window's frame would take
        # some of it); for the whole page, as tall as the page.
        if whole_page:
            height = browser.script("return document.documentElement.scrollHeight")
        browser.driver.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
        )
        browser.script("window.scrollTo(0, 0)")
        browser.driver.save_screenshot(path)
        print(f"wrote {path}")
    finally:
        browser.quit()
        server.stop()


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip())
    site, wide, narrow, make = sys.argv[1:]
    picture(site, 1280, 800, wide, False)
    picture(site, 360, 740, narrow, True)
    picture(site, 1280, 800, make, False, demo_script)


if __name__ == "__main__":
    main()
