# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# so std::thread and std::mutex work), run under Wine by ctest.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELKORN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELKORN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKORN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKORN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKORN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the static zlib: the programs must run with no DLL beside them.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${VELKORN_MINGW_TRIPLET}/lib/libz.a CACHE FILEPATH "static zlib for Windows")

# Everything linked in: libgcc, libstdc++ and winpthread included.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine's 64-bit loader runs the test programs.
find_program(VELKORN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT VELKORN_WINE64)
  find_program(VELKORN_WINE64 NAMES wine64 wine)
endif()
if(VELKORN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKORN_WINE64})
endif()
