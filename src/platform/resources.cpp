// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resources.h"

#include <cstring>

namespace velkorn {

// Scans the table in order for an exact, case-sensitive match; the result points into the table
// itself.
const TResource* FindResource(const char* name) {
  for (const TResource* resource = EmbeddedResources; resource->name; ++resource) {
    if (std::strcmp(resource->name, name) == 0) return resource;
  }
  return nullptr;
}

}  // namespace velkorn
