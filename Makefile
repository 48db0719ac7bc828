# SPDX-License-Identifier: GPL-3.0-or-later
# Front door of the build. `make test` on a fresh Debian machine installs what
# is missing (as root, or through sudo), builds and runs every test.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
CLANG_BUILD ?= build-clang
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
CLANG_CXX   ?= clang++
# The pinned formatter: Debian's clang-format 14, whatever else is installed.
CLANG_FORMAT ?= clang-format-14
FORMAT_DIRS  = src tests bench fuzz
CMAKE_FLAGS ?=
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
# CI=true builds with warnings as errors. Every configure passes the
# setting, ON or OFF, so a build folder made earlier follows it too.
WERROR = $(if $(filter true,$(CI)),ON,OFF)
# The desktop program: AUTO builds it when Qt 6 is there, ON fails without
# it (.ci/run asks for that, so its tests cannot drop out), OFF leaves it out.
VELKORN_GUI ?= AUTO
CONFIGURE_FLAGS = -DVELKORN_WERROR=$(WERROR) -DVELKORN_GUI=$(VELKORN_GUI) $(CMAKE_FLAGS)

# What the build and the tests need (dosbox runs the patched demo program,
# python3 checks the embedded catalogue against its generator).
DEB_PACKAGES = cmake ninja-build g++ pkg-config qt6-base-dev zlib1g-dev libgtest-dev \
               libgmock-dev libbenchmark-dev libreadline-dev xvfb xauth dosbox python3
# What `make test-clang` needs on top.
CLANG_PACKAGES = clang
# What `make format` and `make format-check` need.
FORMAT_PACKAGES = clang-format-14
# What the Windows build needs: the cross compiler, zlib and GoogleTest for
# it, and Wine to run the tests.
WINDOWS_PACKAGES = cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest \
                   wine wine64 xvfb python3
WIN_BUILD  ?= build-windows
WINE64     ?= /usr/lib/wine/wine64
WINESERVER ?= /usr/lib/wine/wineserver
# One Wine prefix inside the build folder, quiet, without the Mono and Gecko
# installers that a new prefix would ask for.
WINE_ENV = WINEPREFIX="$(abspath $(WIN_BUILD))/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# What the WebAssembly build needs: emscripten (with its clang, lld and
# binaryen), node to run it, GoogleTest's source, and dpkg-dev, with which
# apt-get unpacks zlib's source package (tools/fetch_zlib_source.sh).
WEB_PACKAGES = cmake ninja-build emscripten nodejs googletest dpkg-dev python3
WEB_BUILD  ?= build-web
# What `make fuzz` needs on top: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES = clang-14 libclang-rt-14-dev python3
# What `make screenshot` needs on top.
SCREENSHOT_PACKAGES = imagemagick x11-utils xdotool openbox
# What `make deb` and `make deb-test` need on top: the packaging tools, and
# the checkers of what the package holds (desktop entry, MIME type, manual
# pages, shell completion).
DEB_TOOL_PACKAGES = dpkg-dev fakeroot file lintian desktop-file-utils shared-mime-info libglib2.0-bin \
                    libxml2-utils man-db groff-base bash-completion python3

# make install [PREFIX=/usr/local] [DESTDIR=staging folder]
PREFIX     ?= /usr/local
DEB_BUILD  ?= build-deb

.PHONY: FORCE all build deps install-packages test test-clang asan fuzz format format-check run screenshot \
        screenshot-windows install deb deb-test windows windows-test web web-test web-bench ci-deps clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_PACKAGES)"

install-packages:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

# The option sets of the builds are the presets in CMakePresets.json. The
# build folder is configured again whenever the settings differ from the
# ones of its last configure.
$(BUILD)/configure-flags: FORCE
	@mkdir -p $(BUILD)
	@echo '$(CONFIGURE_FLAGS)' | cmp -s - $@ || echo '$(CONFIGURE_FLAGS)' > $@

$(BUILD)/build.ninja: $(BUILD)/configure-flags
	cmake --preset default -B $(BUILD) $(CONFIGURE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	$(MAKE) build
	ctest --preset default --test-dir $(BUILD) -j $(JOBS)

# The same tests built with Clang (its warnings differ from GCC's).
test-clang: deps
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(CLANG_PACKAGES)"
	cmake --preset clang -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) $(CONFIGURE_FLAGS)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	ctest --preset clang --test-dir $(CLANG_BUILD) -j $(JOBS)

# The tests under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
asan: deps
	cmake --preset asan -B $(ASAN_BUILD) $(CONFIGURE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --preset asan --test-dir $(ASAN_BUILD) -j $(JOBS)

FORMAT_SOURCES = find $(FORMAT_DIRS) -type f \( -name '*.cpp' -o -name '*.h' \) -print0

format:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FORMAT_PACKAGES)"
	$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) -i

format-check:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FORMAT_PACKAGES)"
	$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) --dry-run -Werror
	tools/check_licence_lines.sh
	tools/check_layers.sh

# Builds every fuzz target in its own folder and runs each for FUZZ_SECONDS,
# all side by side; `make fuzz FUZZ_SECONDS=600` for a long run.
fuzz: deps
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FUZZ_PACKAGES)"
	cmake --preset fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-14 -DVELKORN_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target velkorn_fuzzers
	tools/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: deps
	$(MAKE) build
	@tools/run_demo.sh $(BUILD)

# A PNG of the desktop window after a run of the bundled demo, for the README.
screenshot: deps
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(SCREENSHOT_PACKAGES)"
	$(MAKE) build
	tools/screenshot.sh $(BUILD) docs/screenshot.png

# The same window of velkorn.exe, under Wine.
screenshot-windows: windows
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(SCREENSHOT_PACKAGES)"
	tools/screenshot_windows.sh $(WIN_BUILD) docs/screenshot-windows.png

install: deps
	cmake -S . -B $(BUILD) -G Ninja $(CONFIGURE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package, built with the distribution's hardening flags into
# $(DEB_BUILD)/ and copied to the top folder.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deps
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_TOOL_PACKAGES)"
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DVELKORN_TESTS=OFF -DVELKORN_BENCH=OFF -DVELKORN_PACKAGE_DEB=ON -DVELKORN_GUI=ON \
	  "-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/package/*.deb
	cd $(DEB_BUILD) && cpack -G DEB -B "$(CURDIR)/$(DEB_BUILD)/package"
	cp $(DEB_BUILD)/package/*.deb .

# Builds the package and checks what it holds, without installing it.
deb-test: deb
	tests/package/deb_test.sh $(DEB_BUILD)/package/*.deb

# The Windows programs, cross-built, and the zip for download.
windows:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(WINDOWS_PACKAGES)"
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DVELKORN_LINUX_CLI="$(abspath $(BUILD))/velkorn-cli" $(CONFIGURE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cmake --build $(WIN_BUILD) --target windows_zip

# The test suite built for Windows, run under Wine by ctest, and the demo
# patched by both programs compared (so the Linux velkorn-cli is built too).
# One persistent wineserver serves every test; it is stopped at the end.
windows-test: deps windows
	$(MAKE) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velkorn-cli
	mkdir -p "$(abspath $(WIN_BUILD))/wine"
	$(WINE_ENV) $(WINESERVER) -p
	$(WINE_ENV) $(WINE64) wineboot --init >/dev/null 2>&1 || true
	@# A Wine process that dies while starting, on a loaded machine, gets a
	@# second try; a test that fails twice fails.
	cd $(WIN_BUILD) && $(WINE_ENV) ctest --output-on-failure -j $(JOBS) --repeat until-pass:2 -E '^velkorn_desktop'; \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k; exit $$status
	@# The desktop test gets a wineserver of its own: one that console
	@# programs started without a display would give its windows no screen.
	cd $(WIN_BUILD) && $(WINE_ENV) ctest --output-on-failure -R '^velkorn_desktop'; \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k; exit $$status

# The web page: the core and the module built with emscripten into
# $(WEB_BUILD)/ (velkorn-cli.js for node too), the site in $(WEB_BUILD)/site/
# and $(WEB_BUILD)/velkorn-web-VERSION.zip holding it.
web:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(WEB_PACKAGES)"
	tools/fetch_zlib_source.sh $(WEB_BUILD)/zlib-source
	cmake --preset web -B $(WEB_BUILD) -DVELKORN_LINUX_CLI="$(abspath $(BUILD))/velkorn-cli" $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory web-page-deps
	tools/assemble_web_site.sh $(WEB_BUILD)

# The test suite built with emscripten and run under node by ctest, the demo
# patched by velkorn-cli.js against the Linux program (so that one is built
# too) and the web module's own tests.
web-test: deps web
	$(MAKE) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velkorn-cli
	ctest --preset web --test-dir $(WEB_BUILD) -j $(JOBS)
	@# --- the page in headless Chromium: its browser tests go here ---
	$(MAKE) --no-print-directory web-page-checks

# Size and speed of the web module beside the native velkorn-cli
# (tools/bench_web.mjs; the table in the README).
web-bench: web
	$(MAKE) build
	node tools/bench_web.mjs --build $(WEB_BUILD) --cli $(BUILD)/velkorn-cli --markdown

# The page in the browser: its tests, server, screenshots and benchmarks.
include web/page.mk

# Every package that .ci/run's stages need, in one install before they start:
# the stages then run side by side, and two package installs at once would
# fight over the package manager's lock.
ci-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(sort $(DEB_PACKAGES) $(CLANG_PACKAGES) \
	  $(FORMAT_PACKAGES) $(DEB_TOOL_PACKAGES) $(WINDOWS_PACKAGES) $(WEB_PACKAGES) $(WEB_BROWSER_PACKAGES))"
	@command -v npm >/dev/null || $(MAKE) --no-print-directory install-packages PACKAGES="npm"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(WIN_BUILD) $(WEB_BUILD)
