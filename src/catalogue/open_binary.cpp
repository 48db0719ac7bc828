/*
 * The look-ups of target files give fixed results whatever their arguments: no candidates, -1 for
 * opening, 0 for listing and an empty version text.
 */
#include "app/patcher.h"

// TODO: finding, identifying and opening target files.

namespace velkorn {

std::vector<std::string> TPatcher::FindBinaries(const std::string&, std::int32_t, int, const std::string&) {
  return {};
}
int TPatcher::OpenBinary(const std::string&, std::int32_t, int, bool, const std::string&) { return -1; }
int TPatcher::ListSupportedVersions(const std::string&) { return 0; }
std::string TPatcher::GetExeVersion(const std::string&, std::int32_t) { return ""; }

}  // namespace velkorn
