// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lowered limits of the system for the life of an object, as a full disk or
// a tight memory budget would be (root is bound by them too). Windows has no
// such per-process limits: there HasResourceLimits() is false and the tests
// that need them skip.

#include <cstdint>

namespace velkorn::test {

bool HasResourceLimits();
// Why there are none, for the skip message.
const char* NoResourceLimitsReason();

enum class TLimitKind {
  // Files may not grow beyond the bytes given; a write past it fails (EFBIG)
  // instead of ending the process.
  FileSize,
  // The process may take only the bytes given of address space more than
  // it holds now.
  Memory,
};

class TResourceLimit {
 public:
  TResourceLimit(TLimitKind limit, std::int64_t bytes);
  ~TResourceLimit();
  TResourceLimit(const TResourceLimit&) = delete;
  TResourceLimit& operator=(const TResourceLimit&) = delete;
  bool ok = false;

 private:
  TLimitKind limit;
  std::int64_t saved = 0;
  void (*previousHandler)(int) = nullptr;
};

}  // namespace velkorn::test
