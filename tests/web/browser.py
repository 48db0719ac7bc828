# SPDX-License-Identifier: GPL-3.0-or-later
"""What the browser tests, the screenshots and the page benchmarks share:
the local server of the site (web/serve.py), which records every request it
gets, and headless Chromium driven by WebDriver (Debian's chromium and
chromium-driver with python3-selenium; nothing is downloaded).

The browser is found on PATH (chromium, chromedriver) or through the
settings VELKORN_CHROMIUM and VELKORN_CHROMEDRIVER.
"""

import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
from serve import SiteServer  # noqa: E402,F401  (the tests serve the site with it)


def find_program(setting, name):
    path = os.environ.get(setting) or shutil.which(name)
    if not path:
        raise RuntimeError(f"{name} not found: install Debian's chromium and chromium-driver, or set {setting}")
    return path


class Browser:
    """Headless Chromium with a fresh profile and its own download folder."""

    def __init__(self, width=1280, height=900, dark=False):
        self.profile = tempfile.mkdtemp(prefix="velkorn-chromium-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.makedirs(self.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("VELKORN_CHROMIUM", "chromium")
        for flag in (
            "--headless=new",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",
            f"--user-data-dir={self.profile}",
            f"--window-size={width},{height}",
        ):
            options.add_argument(flag)
        if dark:
            options.add_argument("--force-dark-mode")
            options.add_argument("--blink-settings=preferredColorScheme=0")
        # Chromium's sandbox needs user namespaces that root does not get here.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option(
            "prefs",
            {
                "download.default_directory": self.downloads,
                "download.prompt_for_download": False,
                "profile.default_content_setting_values.automatic_downloads": 1,
            },
        )
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        service = Service(find_program("VELKORN_CHROMEDRIVER", "chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_window_size(width, height)

    def wait(self, condition, seconds=20):
        return WebDriverWait(self.driver, seconds, poll_frequency=0.05).until(lambda _: condition())

    def script(self, text, *arguments):
        return self.driver.execute_script(text, *arguments)

    def open(self, url):
        self.driver.get(url)
        self.wait(lambda: self.script("return document.documentElement.dataset.ready === 'true'"), 30)

    def network_requests(self):
        """The URLs that the page asked for since the last call (its log of
        the DevTools protocol), blob: and data: URLs left out."""
        import json

        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                if not url.startswith(("blob:", "data:")):
                    urls.append(url)
        return urls

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def rows_by_name(rows):
    """Rows of velkorn-cli --json or of the page as (severity, text), a saved
    file named by its name alone: velkorn-cli saves where -o says, the page
    into the download folder."""
    shown = []
    for row in rows:
        text = row["text"]
        if text.startswith("Patched file was saved to "):
            text = 'Patched file was saved to "%s"' % os.path.basename(text.split('"')[1])
        shown.append((row["severity"], text))
    return shown
