#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures of the page after a run of the bundled demo whose patched file
was saved, for the README (`make screenshot-web`): one of a desktop browser
window, one of the whole page 360 pixels wide, as on a phone.

Usage: tests/web/screenshot.py SITE WIDE.png NARROW.png
"""

import os
import sys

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


def picture(site, width, height, path, whole_page):
    server = SiteServer(site)
    browser = Browser(width=width, height=height)
    try:
        browser.open(server.url)
        demo_run(browser)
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
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    site, wide, narrow = sys.argv[1:]
    picture(site, 1280, 800, wide, False)
    picture(site, 360, 740, narrow, True)


if __name__ == "__main__":
    main()
