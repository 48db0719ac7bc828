// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/changes_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "frontend/console/changes_json.h"
#include "platform/atomic_write.h"
#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

// Keeps the --changes document off the files a run depends on, then writes it. The refusal check
// needs only the command line and the file system, so it can answer before the run starts; the
// writer asks the toolkit afterwards which files were really read and written. Both compare
// through SameFile, so another spelling or a link is caught too. The document itself is streamed,
// either to standard output or through an atomic write.
std::string NotOver(const std::string& path, const std::string& why) {
  return "not writing the --changes document over " + Quoted(path) + ": " + why;
}

// Two names of one file: the same name as the system takes it, or a link or
// another name of the same existing file.
bool SameFile(const std::string& one, const std::string& other) {
  // Comparing keys needs no file on disk, so it also matches names that do not exist yet.
  if (PathKey(one) == PathKey(other)) return true;
  std::error_code error;
  // If equivalent() fails, it returns false through the error code instead of throwing, and the
  // names count as different files.
  return PathExists(one) && PathExists(other) &&
         std::filesystem::equivalent(FsPath(one), FsPath(other), error);
}

bool AnyIsSameFile(const std::string& path, const std::vector<std::string>& files) {
  return std::any_of(files.begin(), files.end(),
                     [&path](const std::string& file) { return SameFile(path, file); });
}

}  // namespace

std::string ChangesRefusalBeforeRun(const std::string& path, const std::string& script,
                                    const TConsoleOptions& console) {
  // No file is involved here; a real file called "-" has to be given as "./-".
  if (path == ChangesToStandardOutput) return "";
  if (SameFile(path, script)) return NotOver(path, "it is the patch script");
  const std::vector<std::string> opens(console.opens.begin(), console.opens.end());
  // patcher.ini counts only when it exists in the current folder.
  if (AnyIsSameFile(path, opens) || (IsFile("patcher.ini") && SameFile(path, "patcher.ini"))) {
    return NotOver(path, "the run reads that file");
  }
  // -o names the file itself unless it is (or ends like) a folder.
  const std::string& output = console.output;
  // For "-o out/" or an existing folder the saved name is not known yet; WriteChangesDocument
  // tests it after the run.
  if (!output.empty() && FsPath(output).has_filename() && !IsDirectory(output) && SameFile(path, output)) {
    return NotOver(path, "the run writes that file");
  }
  if (IsDirectory(path)) return "not replacing directory " + Quoted(path);
  // Comes last, so --overwrite lifts only this refusal and none of those above.
  if (!console.overwrite && PathExists(path)) {
    return "not replacing existing file " + Quoted(path) + " (use --overwrite)";
  }
  return "";
}

bool WriteChangesDocument(const std::string& path, const TConsoleToolkit& toolkit) {
  // The document is handed on in pieces as it is made: a run of 200,000
  // patches has as many changes.
  if (path == ChangesToStandardOutput) {
    // The return value can be dropped: a short fwrite sets the stream's error flag, which ferror
    // reports below.
    StreamChanges(toolkit.FinishedFiles(), [](std::string_view piece) {
      return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "velkorn-cli: cannot write the --changes document to standard output: %s\n",
                 std::strerror(errno));
    return false;
  }
  std::string refusal;
  if (AnyIsSameFile(path, toolkit.ReadFiles())) refusal = NotOver(path, "the run reads that file");
  if (AnyIsSameFile(path, toolkit.WrittenFiles())) refusal = NotOver(path, "the run writes that file");
  if (!refusal.empty()) {
    // Rows still buffered go out before the message.
    std::fflush(stdout);
    std::fprintf(stderr, "velkorn-cli: %s\n", refusal.c_str());
    return false;
  }
  const TWriteResult result = WriteFileAtomically(path, [&toolkit](const TStreamPtr& output) {
    return StreamChanges(toolkit.FinishedFiles(), [&output](std::string_view piece) {
      return output->WriteBlock(piece.data(), static_cast<std::int64_t>(piece.size()));
    });
  });
  if (result) return true;
  std::fprintf(stderr, "velkorn-cli: cannot write %s: %s\n", Quoted(path).c_str(),
               result.reason.empty() ? "the write failed" : result.reason.c_str());
  return false;
}

}  // namespace velkorn::cli
