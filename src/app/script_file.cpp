// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/script_file.h"

#include <cstdint>
#include <vector>

#include "platform/filesystem.h"
#include "platform/stream.h"
#include "stream/text.h"

namespace velkorn {

namespace {
constexpr std::int64_t ProbeBytes = 4096;
}  // namespace

bool LooksLikeBinary(const std::string& path) {
  const TStreamPtr stream = OpenStream(path, TOpenMode::Read);
  if (!stream) return false;
  std::vector<char> head(static_cast<std::size_t>(ProbeBytes));
  const std::int64_t got = stream->Read(head.data(), ProbeBytes);
  stream->Close();
  if (got <= 0) return false;
  head.resize(static_cast<std::size_t>(got));
  if (got >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) return true;
  for (const char c : head) {
    if (c == '\0') return true;
  }
  return false;
}

std::string ScriptRefusal(const std::string& path) {
  if (const std::string why = UnreadableReason(path); !why.empty()) {
    return "ERROR: cannot open patch script " + Quoted(path) + " (" + why + ")";
  }
  if (LooksLikeBinary(path)) {
    return "ERROR: " + Quoted(path) + " looks like an executable or binary file, not a patch script";
  }
  return "";
}

std::string ScriptArgumentProblem(const std::string& path) {
  if (const std::string why = UnreadableReason(path); !why.empty()) {
    return "cannot read patch script " + Quoted(path) + ": " + why;
  }
  if (LooksLikeBinary(path))
    return Quoted(path) + " looks like an executable or binary file, not a patch script";
  return "";
}

}  // namespace velkorn
