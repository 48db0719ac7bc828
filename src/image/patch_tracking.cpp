#include "app/patcher.h"

// TODO: patch records, overlap check, statistics.

namespace velkorn {

int TPatcher::AddPatch(const TPatchInfo&) { return 0; }
int TPatcher::CheckPatches() { return 0; }
int TPatcher::Statistics(const std::string& heading) {
  HandleIssue(heading, severity::Note);
  return 0;
}

}  // namespace velkorn
