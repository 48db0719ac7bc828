// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/fs_path.h"

namespace velkorn::test {

// Gives a test its own directory and the file helpers that go with it. The constructor tries
// random names until one is new, Write creates files below it, and the destructor deletes the
// whole tree. A TChangeDir into the directory should end first, because some systems refuse to
// remove the current directory.
TTempDir::TTempDir() {
  // create_directory makes the folder only when nobody had it, as mkdtemp
  // does; the same on every system.
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand random(seed());
  // sizeof counts the closing zero as well: 37 bytes, so the indexes run from 0 to 35.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "velkorn-test-";
    for (int i = 0; i < 6; ++i) name += Letters[pick(random)];
    if (std::filesystem::create_directory(base / name)) {
      path = Utf8(base / name);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TTempDir::~TTempDir() {
  // With an error code a failed removal leaves files behind instead of throwing out of the
  // destructor.
  std::error_code error;
  std::filesystem::remove_all(FsPath(path), error);
}

std::string TTempDir::Write(const std::string& name, const std::string& text) const {
  const std::string file = File(name);
  // A name may hold folders: for "maps/a.dat" the folder "maps" is made first.
  std::filesystem::create_directories(FsPath(file).parent_path());
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // its path is returned.
  std::ofstream(FsPath(file), std::ios::binary) << text;
  return file;
}

std::string TTempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  return Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string NativePath(const std::string& path) { return Utf8(FsPath(path).make_preferred()); }

std::string InJson(const std::string& text) {
  std::string escaped;
  for (const char c : text) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return escaped;
}

bool FileSystemIgnoresCase() {
  // Probed once per process; the probe directory is gone again when the lambda returns.
  static const bool ignores = [] {
    const TTempDir probe;
    probe.Write("case-probe", "x");
    return std::filesystem::exists(probe.File("CASE-PROBE"));
  }();
  return ignores;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  // A file that cannot be opened gives an empty result, the same as an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TChangeDir::TChangeDir(const std::string& dir) : previous(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

TChangeDir::~TChangeDir() {
  std::error_code error;
  std::filesystem::current_path(previous, error);
}

}  // namespace velkorn::test
