// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fresh directory per test, removed afterwards, and small file helpers.

#include <cstdint>
#include <string>
#include <vector>

namespace velkorn::test {

class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path; }
  // Path of a file inside the directory (no "/" prefix needed).
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) const;
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::string path;
};

// The path with the system's own separator ("\" on Windows), as
// AbsolutePath and the requesters give it.
std::string NativePath(const std::string& path);
// A text as it stands inside a JSON string: Windows paths hold "\".
std::string InJson(const std::string& text);
// Whether the file system of the temporary folder takes "a" and "A" for the
// same name, as Windows does: names written on DOS then open as they are,
// and two names that differ only in case cannot both exist.
bool FileSystemIgnoresCase();
// Why the tests of the DOS-name look-up skip there.
constexpr const char* IgnoresCaseReason =
    "the file system ignores letter case itself, so no second spelling of a name can exist and names open as "
    "the "
    "script writes them";

std::vector<std::uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// Runs the body with the current directory set to dir and restores it.
class TChangeDir {
 public:
  explicit TChangeDir(const std::string& dir);
  ~TChangeDir();
  TChangeDir(const TChangeDir&) = delete;
  TChangeDir& operator=(const TChangeDir&) = delete;

 private:
  std::string previous;
};

}  // namespace velkorn::test
