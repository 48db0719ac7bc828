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
