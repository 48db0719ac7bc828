// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Loading a DOS executable the way every look-up and every open does: an
// LZEXE-packed file is unpacked into memory first and the unpacked program
// is loaded, so sizes and offsets are those of the program the game runs.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/executable.h"

namespace velkorn {

// Capacity of the in-memory buffer an executable is unpacked into; a packed
// file whose unpacked form does not fit is loaded as stored.
inline constexpr std::int32_t UnpackBufferBytes = 1048576;

// The executable image of the file at path, or null when it does not load.
// `unpacked`, when given, tells whether the image came from LZEXE unpacking.
std::shared_ptr<TExecutable> LoadExecutable(const std::string& path, bool* unpacked = nullptr);

// The same for a file held in memory; `lzexe_version`, when given, receives
// the LZEXE version code the image was unpacked from, 0 when it was not.
std::shared_ptr<TExecutable> LoadExecutable(std::span<const std::uint8_t> file, int* lzexe_version = nullptr);

}  // namespace velkorn
