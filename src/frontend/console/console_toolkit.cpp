// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/console_toolkit.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "frontend/console/json_text.h"
#include "frontend/console/terminal_prompt.h"
#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

// A directory answers a save requester with the file's own name inside it.
std::string SavePath(std::string path, const TFileRequest& request) {
  if (IsDirectory(path)) {
    if (path.back() != '/') path += '/';
    path += StripDirectory(request.initialPath);
  }
  return path;
}

struct TTag {
  TSeverity severity;
  const char* text;
  const char* color;  // "" = none
  bool quiet;         // still shown with --quiet
};

// Image messages stay with --quiet: they belong to the warning row that
// heads them.
constexpr TTag Tags[] = {
    {TSeverity::Plain, "  ", "", false},
    {TSeverity::Warning, "warning: ", "\033[1;33m", true},
    {TSeverity::Error, "error: ", "\033[1;31m", true},
    {TSeverity::Note, "note: ", "\033[1;36m", false},
    {TSeverity::ImageMessage, "    ", "", true},
};

const TTag& TagOf(TSeverity severity) {
  for (const TTag& tag : Tags) {
    if (tag.severity == severity) return tag;
  }
  return Tags[0];
}

bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// A row as a terminal can show it: a text that is not UTF-8 is one Latin-1
// character per byte (as the desktop log shows it), and control characters
// other than tab and line feed appear as ^X, so that a script's bytes can
// never move the cursor or reprogram the terminal.
std::string Displayable(const std::string& text) {
  const bool utf8 = IsUtf8(text);
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else if (byte >= 0x80 && !utf8) {
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      shown += c;
    }
  }
  return shown;
}

// Continuation lines of notices line up with the text after "notice: ".
std::string IndentLines(const std::string& text, std::size_t width) {
  std::string result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (start > 0 && !line.empty()) result.append(width, ' ');
    result += line;
    if (end == std::string::npos) return result;
    result += '\n';
    start = end + 1;
  }
}

}  // namespace

TConsoleToolkit::TConsoleToolkit(TConsoleOptions console_options, std::FILE* out_stream,
                                 std::FILE* err_stream)
    : options(std::move(console_options)), out(out_stream), err(err_stream) {}

TGadget TConsoleToolkit::CreateWindow(const std::string&, int, int, int, int) { return nextGadget++; }
int TConsoleToolkit::ClientWidth(TGadget) { return 800; }
int TConsoleToolkit::ClientHeight(TGadget) { return 480; }
TGadget TConsoleToolkit::CreateListBox(TGadget, int, int, int, int) { return nextGadget++; }
TGadget TConsoleToolkit::CreateButton(TGadget, const std::string&, int, int, int, int) {
  return nextGadget++;
}
void TConsoleToolkit::SetAnchors(TGadget, unsigned) {}
void TConsoleToolkit::SetIconStrip(TGadget, const std::string&) {}
void TConsoleToolkit::SetStatusText(TGadget, const std::string&) {}
void TConsoleToolkit::SetFocus(TGadget) {}

// After the script the console has nothing to wait for.
TEvent TConsoleToolkit::WaitEvent() { return {TEventKind::Terminate, 0}; }

void TConsoleToolkit::AddRow(TGadget listbox, const std::string& text, TSeverity severity) {
  AddPlacedRow(listbox, text, severity, {});
}

void TConsoleToolkit::AddPlacedRow(TGadget, const std::string& text, TSeverity severity,
                                   const TRowPlace& place) {
  if (severity == TSeverity::Error) ++errorRows;
  if (severity == TSeverity::Warning) ++warningRows;
  if (options.quiet && !TagOf(severity).quiet) return;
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
  std::fprintf(err, "notice: %s\n", IndentLines(Displayable(text), 8).c_str());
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
      std::fflush(out);
      std::fprintf(err, "velkorn-cli: %s not written (use --dump-dir DIR)\n",
                   Quoted(StripDirectory(request.initialPath)).c_str());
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
    if (!request.reason.empty()) {
      std::fprintf(err, "velkorn-cli: %s; the requester counts as cancelled (use --open PATH)\n",
                   Displayable(request.reason).c_str());
    }
    return "";
  }
  if (!request.reason.empty()) std::fprintf(err, "%s\n", Displayable(request.reason).c_str());
  return AskPath(request.prompt, request.initialPath).value_or("");
}

void TConsoleToolkit::Advise(const std::string& text) {
  ++warningRows;
  std::fflush(out);
  std::fprintf(err, "velkorn-cli: %s\n", Displayable(text).c_str());
}

void TConsoleToolkit::ScriptNote(TGadget, const std::string& text) {
  std::fflush(out);
  std::fprintf(err, "velkorn-cli: %s\n", Displayable(text).c_str());
}

void TConsoleToolkit::FileWritten(const TWriteReport& report) {
  std::fflush(out);
  if (!report.written) {
    // Only a completed write keeps a later file of the run off its path.
    answeredPaths.erase(PathKey(report.path));
    std::fprintf(err, "velkorn-cli: cannot write %s: %s\n", Quoted(report.path).c_str(),
                 report.reason.empty() ? "the write failed" : report.reason.c_str());
    return;
  }
  if (report.kind == TRequestKind::SaveDump) {
    std::fprintf(err, "velkorn-cli: dump written to %s\n", Quoted(report.path).c_str());
  } else {
    savedFiles.push_back(report.path);
  }
}

std::string TConsoleToolkit::AnswerSave(const TFileRequest& request) {
  // "-o build/" names a folder, which is made when it is missing.
  const std::string& output = options.output;
  if (!std::filesystem::path(output).has_filename() && !IsDirectory(output)) {
    std::error_code error;
    std::filesystem::create_directories(FsPath(output), error);
    if (error) {
      std::fflush(out);
      std::fprintf(err, "velkorn-cli: cannot create directory %s: %s\n", Quoted(output).c_str(),
                   error.message().c_str());
    }
  }
  return Answer(SavePath(output, request));
}

// play: a file goes back over its own copy, and nothing leaves the copy's
// folder, whatever path the script gave.
std::string TConsoleToolkit::AnswerInCopy(const TFileRequest& request) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(FsPath(options.copyRoot), error);
  const std::filesystem::path target = std::filesystem::weakly_canonical(FsPath(request.initialPath), error);
  const auto [root_end, unused] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (error || root_end != root.end() || target == root || IsDirectory(Utf8(target))) {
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
  std::string path = options.dumpDir;
  if (path.back() != '/') path += '/';
  path += name;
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
  std::fflush(out);
  std::fprintf(err, "velkorn-cli: %s\n", why.c_str());
  return "";
}

// Printable ASCII on one line: shown as it is (most rows are).
bool IsPlainLine(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string FormatPlainRow(const std::string& text, TSeverity severity, bool color) {
  const TTag& tag = TagOf(severity);
  const std::string tag_text = tag.text;
  if (!(color && *tag.color) && IsPlainLine(text)) {
    std::string row;
    row.reserve(tag_text.size() + text.size() + 1);
    return row.append(tag_text).append(text);
  }
  std::string row;
  if (color && *tag.color) {
    // Only the word is coloured; the blank after it stays plain.
    row = std::string(tag.color) + tag_text.substr(0, tag_text.size() - 1) + "\033[0m ";
  } else {
    row = tag_text;
  }
  return row + IndentLines(Displayable(text), tag_text.size());
}

std::string FormatJsonRow(const std::string& text, TSeverity severity, const TRowPlace& place) {
  // Appended in place: a million rows are a million of these.
  std::string row = "{\"severity\": ";
  row.reserve(text.size() + 64);
  row += std::to_string(SeverityNumber(severity));
  row += ", \"text\": ";
  row += JsonString(text);
  row += ", \"line\": ";
  row += place.line > 0 ? std::to_string(place.line) : "null";
  row += ", \"file\": ";
  row += place.file ? JsonString(*place.file) : "null";
  row += '}';
  return row;
}

}  // namespace velkorn::cli
