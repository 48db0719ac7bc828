// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the file-system layer that only take paths apart, the same on
// every system: both "/" and "\" separate folders.
#include "platform/filesystem.h"

namespace velkorn {

namespace {
std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

std::string DirectoryPart(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  if (at == std::string::npos) return "";
  if (at == 0) return path.substr(0, 1);
  return path.substr(0, at);
}

std::string StripDirectory(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string StripExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = LastSeparator(name);
  if (dot == std::string::npos || dot == 0 || (separator != std::string::npos && dot < separator))
    return name;
  return name.substr(0, dot);
}

}  // namespace velkorn
