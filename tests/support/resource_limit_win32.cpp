// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/resource_limit.h"

namespace velkorn::test {

// Provides limits that do nothing: a TResourceLimit keeps ok at false, and its destructor has
// nothing to put back.
bool HasResourceLimits() { return false; }

const char* NoResourceLimitsReason() {
  return "Windows has no per-process limit on file size or address space to make a write or an allocation "
         "fail";
}

TResourceLimit::TResourceLimit(TLimitKind kind, std::int64_t) : limit(kind) {}
TResourceLimit::~TResourceLimit() = default;

}  // namespace velkorn::test
