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

// Files may not grow beyond `bytes`; a write past it fails (EFBIG) instead
// of ending the process.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::int64_t bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool ok = false;

 private:
  std::int64_t saved = 0;
  void (*previousHandler)(int) = nullptr;
};

// The process may take only `headroom` bytes of address space more than it
// holds now.
class TMemoryLimit {
 public:
  explicit TMemoryLimit(std::int64_t headroom);
  ~TMemoryLimit();
  TMemoryLimit(const TMemoryLimit&) = delete;
  TMemoryLimit& operator=(const TMemoryLimit&) = delete;
  bool ok = false;

 private:
  std::int64_t saved = 0;
};

}  // namespace velkorn::test
