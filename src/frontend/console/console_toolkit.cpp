// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/console_toolkit.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "frontend/console/folder_paths.h"
#include "frontend/console/row_format.h"
#include "frontend/console/terminal_prompt.h"
#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "report/json_row.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

// A directory answers a save requester with the file's own name inside it.
std::string SavePath(const std::string& path, const TFileRequest& request) {
  return IsDirectory(path) ? JoinPath(path, StripDirectory(request.initialPath)) : path;
}

}  // namespace

TConsoleToolkit::TConsoleToolkit(TConsoleOptions console_options, std::FILE* out_stream,
                                 std::FILE* err_stream)
    : options(std::move(console_options)), out(out_stream), err(err_stream) {}

void TConsoleToolkit::AddPlacedRow(TGadget, const std::string& text, TSeverity severity,
                                   const TRowPlace& place) {
  if (severity == TSeverity::Error) ++errorRows;
  if (severity == TSeverity::Warning) ++warningRows;
  if (options.quiet && !ShownWhenQuiet(severity)) return;
  const std::string row =
      options.json ? FormatJsonRow(text, severity, place) : FormatPlainRow(text, severity, options.color);
  std::fwrite(row.data(), 1, row.size(), out);
  std::fputc('\n', out);
  // Rows for a file or a pipe stay in the stream's buffer until the command
  // is done: one system call per row took as long as the run itself.
  if (options.liveRows) {
    std::fflush(out);
  } else {
    rowsHeld = true;
  }
}

void TConsoleToolkit::CommandDone() {
  if (std::exchange(rowsHeld, false)) std::fflush(out);
}

void TConsoleToolkit::Notify(const std::string& text) {
  std::fflush(out);
  std::fprintf(err, "notice: %s\n", IndentFollowingLines(Displayable(text), 8).c_str());
}

bool TConsoleToolkit::Confirm(const std::string& text) {
  if (options.overlapCheck) return *options.overlapCheck;
  if (!options.interactive || options.writes != TWritePolicy::Options) return true;
  std::fflush(out);
  return AskYesNo(text, true).value_or(false);
}

std::string TConsoleToolkit::RequestFile(const TFileRequest& request) {
  if (request.IsSave() && options.writes == TWritePolicy::Never) return "";
  if (request.IsSave() && options.writes == TWritePolicy::OverCopy) return AnswerInCopy(request);
  switch (request.kind) {
    case TRequestKind::SaveFile:
      if (!options.output.empty()) return AnswerSave(request);
      return options.interactive ? AskSave(request) : "";
    case TRequestKind::SaveDump:
      if (!options.dumpDir.empty()) return AnswerDump(request);
      if (options.interactive) return AskSave(request);
      SayOnError(Quoted(StripDirectory(request.initialPath)) + " not written (use --dump-dir DIR)");
      return "";
    case TRequestKind::OpenScript:
    case TRequestKind::OpenTarget:
    case TRequestKind::OpenSource: break;
  }
  if (!options.opens.empty()) {
    std::string path = std::move(options.opens.front());
    options.opens.pop_front();
    return path;
  }
  std::fflush(out);
  if (!options.interactive || options.writes == TWritePolicy::OverCopy) {
    if (!request.reason.empty())
      SayOnError(request.reason + "; the requester counts as cancelled (use --open PATH)");
    return "";
  }
  if (!request.reason.empty()) std::fprintf(err, "%s\n", Displayable(request.reason).c_str());
  return AskPath(request.prompt, request.initialPath).value_or("");
}

void TConsoleToolkit::Advise(const std::string& text) {
  ++warningRows;
  SayOnError(text);
}

void TConsoleToolkit::ScriptNote(TGadget, const std::string& text) {
  std::fflush(out);
  std::fprintf(err, "velkorn-cli: %s\n", Displayable(text).c_str());
}

void TConsoleToolkit::FileWritten(const TWriteReport& report) {
  writtenFiles.push_back(report.path);
  if (!report.written) {
    // Only a completed write keeps a later file of the run off its path.
    answeredPaths.erase(PathKey(report.path));
    SayOnError("cannot write " + Quoted(report.path) + ": " +
               (report.reason.empty() ? "the write failed" : report.reason));
    return;
  }
  if (report.kind == TRequestKind::SaveDump) {
    SayOnError("dump written to " + Quoted(report.path));
  } else {
    savedFiles.push_back(report.path);
  }
}

void TConsoleToolkit::FileRead(const std::string& path) { readFiles.push_back(path); }

// Makes a folder that an option named with a separator at its end, with its
// parents, when it is missing.
void TConsoleToolkit::MakeFolder(const std::string& folder) {
  if (IsDirectory(folder)) return;
  std::error_code error;
  std::filesystem::create_directories(FsPath(folder), error);
  if (!error) return;
  std::string why = error.message();
  // The system says "File exists" or "Not a directory"; name the file that
  // stands where a folder has to go.
  std::filesystem::path part;
  for (const std::filesystem::path& name : FsPath(folder)) {
    part /= name;
    if (!name.empty() && IsFile(Utf8(part))) {
      why = Quoted(Utf8(part)) + " names a file, not a folder";
      break;
    }
  }
  SayOnError("cannot create directory " + Quoted(folder) + ": " + why);
}

std::string TConsoleToolkit::AnswerSave(const TFileRequest& request) {
  // "-o build/" names a folder, which is made when it is missing.
  const std::string& output = options.output;
  if (!FsPath(output).has_filename()) MakeFolder(output);
  return Answer(SavePath(output, request));
}

// play: a file goes back over its own copy, a file of the game folder (or
// of the script's, outside it) to the same place in the copy, and nothing
// leaves the copy's folder, whatever path the script gave.
std::string TConsoleToolkit::AnswerInCopy(const TFileRequest& request) {
  const std::filesystem::path root = ResolveFolders(options.copyRoot);
  std::filesystem::path target = ResolveFolders(request.initialPath);
  for (const std::string& folder : options.copyFrom) {
    if (IsInside(target, root)) break;
    const std::filesystem::path from = ResolveFolders(folder);
    if (IsInside(target, from)) target = root / target.lexically_relative(from);
  }
  if (!IsInside(target, root) || IsDirectory(Utf8(target))) {
    return Refuse("not writing " + Quoted(request.initialPath) + " outside the copy of the game folder");
  }
  return Utf8(target);
}

// The script names the dump, so only the last component of its name is taken:
// whatever the script says, the file lands directly inside the directory the
// user gave.
std::string TConsoleToolkit::AnswerDump(const TFileRequest& request) {
  const std::string name = StripDirectory(request.initialPath);
  if (name.empty() || name == "." || name == "..") {
    return Refuse("%DUMP target " + Quoted(name) + " is not a file name; nothing written");
  }
  // A folder named with a separator at its end is made when missing, as -o's is.
  if (!FsPath(options.dumpDir).has_filename()) MakeFolder(options.dumpDir);
  const std::string path = JoinPath(options.dumpDir, name);
  if (IsDirectory(path)) return Refuse("not replacing directory " + Quoted(path));
  return Answer(path);
}

// A path an option gave: it never replaces a file written earlier in this
// run, and an existing file only with --overwrite.
std::string TConsoleToolkit::Answer(const std::string& path) {
  if (answeredPaths.contains(PathKey(path))) {
    return Refuse("not replacing " + Quoted(path) + ", written before in this run");
  }
  if (!options.overwrite && PathExists(path)) {
    return Refuse("not replacing existing file " + Quoted(path) + " (use --overwrite)");
  }
  answeredPaths.insert(PathKey(path));
  return path;
}

std::string TConsoleToolkit::AskSave(const TFileRequest& request) {
  std::fflush(out);
  std::string initial = request.initialPath;
  for (;;) {
    const std::optional<std::string> answer = AskPath(request.prompt, initial);
    if (!answer) return "";
    const std::string path = SavePath(*answer, request);
    if (IsDirectory(path)) {
      std::fprintf(err, "%s is a directory.\n", Quoted(path).c_str());
    } else if (options.overwrite || !PathExists(path)) {
      return path;
    } else {
      const std::optional<bool> replace = AskYesNo("Replace existing file " + Quoted(path) + "?", false);
      if (!replace) return "";
      if (*replace) return path;
    }
    initial = path;
  }
}

std::string TConsoleToolkit::Refuse(const std::string& why) {
  ++refusedWrites;
  SayOnError(why);
  return "";
}

void TConsoleToolkit::SayOnError(const std::string& text) {
  std::fflush(out);
  std::fprintf(err, "velkorn-cli: %s\n", Displayable(text).c_str());
}

}  // namespace velkorn::cli
