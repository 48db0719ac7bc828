// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the whole-run fuzz targets share: every input runs in one private,
// otherwise empty folder, made when the target starts and made the current
// directory, so that patterns and names of a fuzzed script find only the
// files the target put there, and a patcher.ini there is the user catalogue.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "app/entry.h"
#include "app/patcher.h"
#include "support/mz_writer.h"
#include "support/scripted_toolkit.h"

namespace velkorn::fuzz {

// Where the folder is made: TMPDIR when it is set, else the system's memory
// file system when there is one. Every input writes files (the saved
// executable, the dump), and each save syncs its file to the disk before it
// renames it into place: on a disk that wait was a good part of a run.
inline std::string FolderBase() {
  const char* base = std::getenv("TMPDIR");
  if (base && *base) return base;
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return "/tmp";
}

// The folder, made and entered on the first call.
inline const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = FolderBase() + "/velkorn-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) std::abort();
    StartUp();
    // Removed when the fuzzer ends normally (a crash keeps it for a look).
    static const std::string made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern + "/";
  }();
  return folder;
}

// Replaces the file in the folder; an empty content removes it.
inline void Put(const std::string& name, const void* data, std::size_t size) {
  const std::string path = Folder() + name;
  if (size == 0) {
    ::unlink(path.c_str());
    return;
  }
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0) std::abort();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written <= 0) std::abort();
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  ::close(descriptor);
}

inline void Put(const std::string& name, const std::string& text) { Put(name, text.data(), text.size()); }

// Any bytes may ask anything: a dialog with no queued answer is cancelled.
inline void CancelQuietly(const test::TDialog&) {}

// Runs the script in the folder as the program does, every requester and
// question answered from the queues given (an empty queue cancels).
inline void RunScriptFile(const std::string& name, test::TScriptedToolkit& toolkit) {
  // Straight to the dispatcher: the program entry refuses a file with a
  // zero byte or an "MZ" at its start as a script, and the fuzzer is after
  // what the dispatcher makes of any bytes.
  TPatcher patcher(toolkit);
  patcher.ParsePatchFile(Folder() + name);
  patcher.ShowLoop();
}

// The same for a script text, written to the folder first.
inline void RunScriptText(const std::uint8_t* data, std::size_t size, test::TScriptedToolkit& toolkit) {
  Put("script.pat", data, size);
  if (size == 0) Put("script.pat", "\n");
  RunScriptFile("script.pat", toolkit);
}

// A small executable with two relocations and a data file, for the file
// commands of a fuzzed script.
inline void PutGameAndData() {
  test::TMzLayout layout;
  layout.image = test::PatternImage(2048);
  layout.relocations = {{0x10, 0x0}, {0x20, 0x1}};
  const auto game = test::BuildMz(layout);
  Put("GAME.EXE", game.data(), game.size());
  Put("DATA.BIN", std::string(300, 'd'));
}

// Splits the input at its first zero byte: the part before it (all of the
// input when there is none) and the part after it.
struct TSplit {
  std::string first;
  std::string second;
};

inline TSplit SplitAtZero(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = text.find('\0');
  if (zero == std::string::npos) return {text, ""};
  return {text.substr(0, zero), text.substr(zero + 1)};
}

}  // namespace velkorn::fuzz
