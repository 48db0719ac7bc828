# SPDX-License-Identifier: GPL-3.0-or-later
# WebAssembly build with Debian's emscripten: the console program and the
# test suite for node, and the module of the web page.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-wasm.cmake
# (make web does this).

set(VELKORN_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "emscripten's own folder")
# Node runs the test programs. The emulator that emscripten's toolchain file
# would set asks node 20 for an option it no longer has.
find_program(VELKORN_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKORN_NODE} CACHE FILEPATH "node, which runs the test programs")

include(${VELKORN_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# The optimising link runs emscripten's JavaScript tools, which find their
# libraries (acorn) through NODE_PATH only.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The core's catch blocks must work: native WebAssembly exceptions (node and
# every current browser run them; the JavaScript emulation is larger and
# slower).
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_C_FLAGS_INIT "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1")
