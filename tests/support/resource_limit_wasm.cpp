// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/resource_limit.h"

namespace velkorn::test {

bool HasResourceLimits() { return false; }

const char* NoResourceLimitsReason() {
  return "under node, setrlimit succeeds and limits nothing, so no write or allocation can be made to fail";
}

TResourceLimit::TResourceLimit(TLimitKind kind, std::int64_t) : limit(kind) {}
// Nothing was lowered, so nothing is put back.
TResourceLimit::~TResourceLimit() {
  (void)limit;
  (void)saved;
  (void)previousHandler;
}

}  // namespace velkorn::test
