// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/resource_limit.h"

namespace velkorn::test {

namespace {

// Sets the soft limit; the one it replaces goes to saved.
bool Lower(int resource, rlim_t soft, std::int64_t& saved) {
  rlimit limit = {};
  if (::getrlimit(resource, &limit) != 0) return false;
  saved = static_cast<std::int64_t>(limit.rlim_cur);
  // Only the soft limit moves. The hard one stays, so Restore may raise the soft limit again
  // without privileges.
  limit.rlim_cur = soft;
  return ::setrlimit(resource, &limit) == 0;
}

void Restore(int resource, std::int64_t saved) {
  // The current limits are read again so that the hard limit is written back unchanged.
  rlimit limit = {};
  ::getrlimit(resource, &limit);
  limit.rlim_cur = static_cast<rlim_t>(saved);
  ::setrlimit(resource, &limit);
}

}  // namespace

bool HasResourceLimits() { return true; }

const char* NoResourceLimitsReason() { return ""; }

TResourceLimit::TResourceLimit(TLimitKind kind, std::int64_t bytes) : limit(kind) {
  if (limit == TLimitKind::FileSize) {
    // Ignored before the limit drops, so no write meets the new limit while the signal can still
    // end the process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ok = Lower(RLIMIT_FSIZE, static_cast<rlim_t>(bytes), saved);
    return;
  }
  long pages = 0;
  // The first number is the whole address space in pages. If it cannot be read, pages stays 0 and
  // ok stays false.
  std::ifstream("/proc/self/statm") >> pages;
  if (pages <= 0) return;
  const rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  ok = Lower(RLIMIT_AS, in_use + static_cast<rlim_t>(bytes), saved);
}

TResourceLimit::~TResourceLimit() {
  // The limit goes back up before the signal regains its former handling.
  if (ok) Restore(limit == TLimitKind::FileSize ? RLIMIT_FSIZE : RLIMIT_AS, saved);
  if (limit == TLimitKind::FileSize) std::signal(SIGXFSZ, previousHandler);
}

}  // namespace velkorn::test
