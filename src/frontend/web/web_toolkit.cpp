// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/web/web_toolkit.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "report/json_row.h"
#include "stream/text.h"

namespace velkorn::web {

namespace {

// These strings become the kind of the requests Cancel lists. The last return serves a value
// outside the enumerators, which C++ lets an enum hold.
const char* KindName(TRequestKind kind) {
  switch (kind) {
    case TRequestKind::OpenScript: return "openScript";
    case TRequestKind::OpenTarget: return "open";
    case TRequestKind::OpenSource: return "openSource";
    case TRequestKind::SaveFile: return "save";
    case TRequestKind::SaveDump: return "dump";
  }
  return "open";
}

}  // namespace

// The answers are used up as the run goes: RequestFile takes paths off the front of answers.opens,
// so one object serves one run. Folders and names are joined by plain concatenation, which is why
// both folders must end in "/": "out/" and "A.EXE" give "out/A.EXE", but "out" would give
// "outA.EXE".
TWebToolkit::TWebToolkit(TWebAnswers web_answers, std::string output_folder, std::string dump_folder)
    : answers(std::move(web_answers)),
      outputFolder(std::move(output_folder)),
      dumpFolder(std::move(dump_folder)) {}

void TWebToolkit::AddPlacedRow(TGadget, const std::string& text, TSeverity severity, const TRowPlace& place) {
  if (severity == TSeverity::Error) ++errorRows;
  rows.push_back(FormatJsonRow(text, severity, place));
}

void TWebToolkit::Notify(const std::string& text) {
  // 8 is the length of "notice: ", so that following lines start under the text of the first.
  messages.push_back("notice: " + IndentFollowingLines(text, 8));
}

// The question's text is not looked at: every question gets the same answer.
bool TWebToolkit::Confirm(const std::string&) { return answers.overlapCheck; }

void TWebToolkit::Advise(const std::string& text) { Say(text); }

void TWebToolkit::Say(const std::string& text) { messages.push_back("velkorn-cli: " + text); }

std::string TWebToolkit::RequestFile(const TFileRequest& request) {
  switch (request.kind) {
    case TRequestKind::SaveFile: return AnswerSave(request);
    case TRequestKind::SaveDump:
      // Without the dump option this is a cancelled request, not a refused write, so it leaves the
      // exit status alone.
      if (answers.dump) return AnswerDump(request);
      Say(Quoted(StripDirectory(request.initialPath)) + " not written (use --dump-dir DIR)");
      return Cancel(request, "answers.dump is not true");
    case TRequestKind::OpenScript:
    case TRequestKind::OpenTarget:
    case TRequestKind::OpenSource: break;
  }
  // The three open kinds share one queue and the kind is not compared, so the paths must come in
  // the order the run asks for them.
  if (!answers.opens.empty()) {
    std::string path = std::move(answers.opens.front());
    answers.opens.pop_front();
    return path;
  }
  if (!request.reason.empty()) {
    Say(request.reason + "; the requester counts as cancelled (use --open PATH)");
    return Cancel(request, request.reason);
  }
  return Cancel(request, "answers.open has no path left");
}

void TWebToolkit::FileWritten(const TWriteReport& report) {
  if (!report.written) {
    // Only a completed write keeps a later file of the run off its path.
    answeredPaths.erase(PathKey(report.path));
    Say("cannot write " + Quoted(report.path) + ": " +
        (report.reason.empty() ? "the write failed" : report.reason));
    return;
  }
  // Both kinds are listed in saved, but only a dump also gets a message.
  if (report.kind == TRequestKind::SaveDump) {
    Say("dump written to " + Quoted(report.path));
    saved.push_back({"dump", report.path});
  } else {
    saved.push_back({"file", report.path});
  }
}

// With save: true a file goes under its own name; with names, a file named
// there goes where it says (the page has checked that the path stays inside
// the output folder).
std::string TWebToolkit::AnswerSave(const TFileRequest& request) {
  const std::string name = StripDirectory(request.initialPath);
  if (answers.saveAll) return Answer(outputFolder + name);
  if (!answers.saveNamed) return Cancel(request, "answers.save is not given");
  auto named = answers.saveAs.find(name);
  if (named == answers.saveAs.end()) {
    // Reached only without an exact match. The scan does not stop at a hit, so the last key in map
    // order wins: for "A.exe" with keys "A.EXE" and "a.exe", it is "a.exe".
    for (auto entry = answers.saveAs.begin(); entry != answers.saveAs.end(); ++entry) {
      if (EqualIgnoringCase(entry->first, name)) named = entry;
    }
  }
  if (named == answers.saveAs.end()) return Cancel(request, "answers.save names no path for " + Quoted(name));
  const std::string path = outputFolder + named->second;
  std::error_code error;
  // The path may name subfolders. The error is not examined here, and the folders are made before
  // Answer decides, so they stay even if it refuses.
  std::filesystem::create_directories(FsPath(DirectoryPart(path)), error);
  return Answer(path);
}

// As --dump-dir: only the last component of the name the script gives, so a
// dump lands directly in the dump folder whatever the script says.
std::string TWebToolkit::AnswerDump(const TFileRequest& request) {
  const std::string name = StripDirectory(request.initialPath);
  if (name.empty() || name == "." || name == "..") {
    return Refuse("%DUMP target " + Quoted(name) + " is not a file name; nothing written");
  }
  const std::string path = dumpFolder + name;
  // Tested ahead of Answer, whose check for an existing path would report a directory as an
  // existing file.
  if (IsDirectory(path)) return Refuse("not replacing directory " + Quoted(path));
  return Answer(path);
}

// Never over a file written earlier in this run, nor over one that was there.
std::string TWebToolkit::Answer(const std::string& path) {
  // This comes before the look at the disk, since a file written earlier in the run exists there
  // too and would get the wrong message.
  if (answeredPaths.contains(PathKey(path))) {
    return Refuse("not replacing " + Quoted(path) + ", written before in this run");
  }
  if (PathExists(path)) return Refuse("not replacing existing file " + Quoted(path) + " (use --overwrite)");
  // The path is taken as soon as it is handed out, before anything is written; FileWritten gives
  // it back if the write fails.
  answeredPaths.insert(PathKey(path));
  return path;
}

// Unlike Cancel, this makes ExitStatus return 1 and adds nothing to the requests. Both return an
// empty path, meaning no file was chosen.
std::string TWebToolkit::Refuse(const std::string& why) {
  ++refusedWrites;
  Say(why);
  return "";
}

std::string TWebToolkit::Cancel(const TFileRequest& request, const std::string& reason) {
  requests.push_back({KindName(request.kind), request.prompt, StripDirectory(request.initialPath), reason});
  return "";
}

}  // namespace velkorn::web
