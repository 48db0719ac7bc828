// SPDX-License-Identifier: GPL-3.0-or-later
#include <string_view>

#include "platform/private/file_stream.h"
#include "platform/resources.h"

namespace velkorn {

// Picks the source by prefix: "incbin::a/b" looks up the resource "a/b" and serves it from memory,
// for reading only; any other url goes to OpenFile as a path.
TStreamPtr OpenStream(const std::string& url, TOpenMode mode) {
  static constexpr std::string_view Prefix = "incbin::";
  if (url.compare(0, Prefix.size(), Prefix) == 0) {
    if (mode != TOpenMode::Read) return nullptr;
    const TResource* resource = FindResource(url.c_str() + Prefix.size());
    if (!resource) return nullptr;
    return OpenConstMemory(resource->data, resource->size);
  }
  return OpenFile(url, mode);
}

}  // namespace velkorn
