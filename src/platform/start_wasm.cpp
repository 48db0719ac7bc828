// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up of every program of the WebAssembly build, before main.
#include <sys/stat.h>

namespace {

// emscripten starts a program with a umask of 0777. A save gives the new
// file the access rights that the umask leaves, which would be none at all:
// the patched file could not be read back. The usual mask of a desktop.
[[maybe_unused]] const mode_t StartUmask = ::umask(022);

}  // namespace
