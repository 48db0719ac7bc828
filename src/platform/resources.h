// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace velkorn {

// A file from resources/, compiled into the program (see
// cmake/embed_resources.cmake). The table ends with an entry whose name is null.
struct TResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

extern const TResource EmbeddedResources[];

// The embedded file with that name (for "incbin::patcher.ini" the name is
// "patcher.ini"), or null.
const TResource* FindResource(const char* name);

}  // namespace velkorn
