# SPDX-License-Identifier: GPL-3.0-or-later
# The page of the browser build: its JavaScript library from npm (pinned by
# web/package-lock.json), the browser tests in headless Chromium, a local
# server to try the site, the screenshots and the page's benchmarks.
# Included from the top Makefile; the site itself is built by `make web`.

WEB_BUILD ?= build-web
WEB_SITE  ?= $(WEB_BUILD)/site
WEB_PORT  ?= 8080
# Debian's python3, which has Debian's selenium (another python3 on PATH may not).
WEB_PYTHON ?= /usr/bin/python3
# What the browser tests, the screenshots and the benchmarks need: Chromium,
# its WebDriver and Selenium, all from Debian; nothing downloads a browser.
WEB_BROWSER_PACKAGES = chromium chromium-driver python3-selenium python3

.PHONY: web-page-deps web-serve web-test-page web-page-checks screenshot-web web-bench-page

# npm comes with node from some sources and as Debian's own package from
# Debian; it is installed only when there is none.
web/node_modules/.package-lock.json: web/package.json web/package-lock.json
	@command -v node >/dev/null || $(MAKE) --no-print-directory install-packages PACKAGES="nodejs"
	@command -v npm >/dev/null || $(MAKE) --no-print-directory install-packages PACKAGES="npm"
	cd web && npm ci --no-audit --no-fund --loglevel=error

web-page-deps: web/node_modules/.package-lock.json

# Serves the site on 127.0.0.1 (http://127.0.0.1:$(WEB_PORT)/); Ctrl-C ends it.
web-serve: web
	$(WEB_PYTHON) web/serve.py $(WEB_SITE) $(WEB_PORT)

# The page's own tests under node, then the browser tests against the site,
# with the Linux velkorn-cli as the reference for rows and bytes;
# web-page-checks runs them on the site as it is (make web-test does, after
# make web).
web-test-page: web
	@$(MAKE) --no-print-directory web-page-checks

web-page-checks:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(WEB_BROWSER_PACKAGES)"
	$(MAKE) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velkorn-cli
	node --test tests/web/unit/
	$(WEB_PYTHON) tests/web/page_tests.py $(WEB_SITE) $(BUILD)/velkorn-cli

# docs/screenshot-web.png (1280 px wide) and docs/screenshot-web-360.png (a
# phone's width, the whole page), after a run of the demo, and
# docs/screenshot-web-make.png, the demo's script in "Make a script".
screenshot-web: web
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(WEB_BROWSER_PACKAGES)"
	$(WEB_PYTHON) tests/web/screenshot.py $(WEB_SITE) docs/screenshot-web.png docs/screenshot-web-360.png \
	  docs/screenshot-web-make.png

# The page's figures for the README: transfer size, start-up, run times
# against the native velkorn-cli, side by side.
web-bench-page: web
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(WEB_BROWSER_PACKAGES)"
	$(MAKE) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velkorn-cli
	$(WEB_PYTHON) bench/web_page.py --markdown $(WEB_SITE) $(BUILD)/velkorn-cli
