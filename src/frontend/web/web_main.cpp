// SPDX-License-Identifier: GPL-3.0-or-later
// The functions the JavaScript module (velkorn.mjs) calls. A run goes: the
// answers one call each (velkorn_answer_open, velkorn_answer_save_as), then
// velkorn_run, which runs the script in the current folder of the in-memory
// file system and returns the outcome as one JSON text:
//   {"exitStatus": N, "rows": [ROW, ...], "messages": ["...", ...],
//    "requests": [{"kind": "...", "prompt": "...", "file": "...", "reason": "..."}, ...],
//    "saved": [{"kind": "file" or "dump", "path": "..."}, ...]}
// with each ROW as velkorn-cli --json prints it. Strings carry one byte per
// character (Latin-1), as the rows do.
//
// A diff goes: velkorn_diff_file for the original and for the modified file
// (the module copies each file's bytes to where it says), then velkorn_diff,
// which compares them as velkorn-cli diff does and returns
//   {"exitStatus": N, "messages": ["...", ...], "notes": ["...", ...],
//    "limitations": ["...", ...], "identical": true or false}
// and velkorn_diff_script, the script; velkorn_diff_end frees it all.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "app/diff_files.h"
#include "app/entry.h"
#include "app/patcher.h"
#include "app/script_file.h"
#include "catalogue/catalogue.h"
#include "frontend/web/web_toolkit.h"
#include "image/lzexe.h"
#include "platform/filesystem.h"
#include "stream/json_text.h"
#include "stream/text.h"

namespace velkorn::web {

namespace {

// The answers of the next run, collected call by call.
TWebAnswers pending;
// The outcome of the last run; valid until the next one.
std::string outcome;

// Items that are JSON already, as one JSON list.
std::string JsonList(const std::vector<std::string>& items) {
  std::string list = "[";
  for (const std::string& item : items) {
    if (list.size() > 1) list += ", ";
    list += item;
  }
  return list + "]";
}

std::string Outcome(const TWebToolkit& toolkit, int exit_status) {
  std::vector<std::string> messages;
  for (const std::string& message : toolkit.Messages()) messages.push_back(JsonString(message));
  std::vector<std::string> requests;
  for (const TWebRequest& request : toolkit.Requests()) {
    requests.push_back(
        "{\"kind\": " + JsonString(request.kind) + ", \"prompt\": " + JsonString(request.prompt) +
        ", \"file\": " + JsonString(request.file) + ", \"reason\": " + JsonString(request.reason) + "}");
  }
  std::vector<std::string> saved;
  for (const TWebSaved& file : toolkit.Saved()) {
    saved.push_back("{\"kind\": " + JsonString(file.kind) + ", \"path\": " + JsonString(file.path) + "}");
  }
  return "{\"exitStatus\": " + std::to_string(exit_status) + ", \"rows\": " + JsonList(toolkit.Rows()) +
         ", \"messages\": " + JsonList(messages) + ", \"requests\": " + JsonList(requests) +
         ", \"saved\": " + JsonList(saved) + "}";
}

// The files of the next diff, given call by call, and the first reason
// one of them is not read (the diff then stops there, as velkorn-cli diff
// stops at the first file it cannot read).
TDiffRequest pendingDiff;
std::string pendingDiffProblem;
// The script of the last diff, until velkorn_diff_end.
std::string diffScript;

constexpr const char* DiffProgram = "velkorn-cli diff: ";

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> items;
  for (const std::string& text : texts) items.push_back(JsonString(text));
  return JsonList(items);
}

std::string DiffOutcome(int exit_status, const std::vector<std::string>& messages,
                        const TDiffResult& result) {
  return "{\"exitStatus\": " + std::to_string(exit_status) + ", \"messages\": " + JsonStrings(messages) +
         ", \"notes\": " + JsonStrings(result.notes) +
         ", \"limitations\": " + JsonStrings(result.limitations) +
         ", \"identical\": " + (result.identical ? "true" : "false") + "}";
}

}  // namespace

}  // namespace velkorn::web

extern "C" {

// "Velkorn v3.1"
EMSCRIPTEN_KEEPALIVE const char* velkorn_title() { return velkorn::ApplicationTitleText; }

EMSCRIPTEN_KEEPALIVE void velkorn_answer_open(const char* path) {
  velkorn::web::pending.opens.emplace_back(path);
}

EMSCRIPTEN_KEEPALIVE void velkorn_answer_save_as(const char* name, const char* path) {
  velkorn::web::pending.saveAs[name] = path;
}

// Runs the script with the answers given since the last run. save: 0 saves
// nothing, 1 every file under its own name, 2 the files named by
// velkorn_answer_save_as. Saves go into output_folder, dumps into
// dump_folder (both ending in "/").
EMSCRIPTEN_KEEPALIVE const char* velkorn_run(const char* script, int overlap_check, int save, int dump,
                                             const char* output_folder, const char* dump_folder) {
  using namespace velkorn;
  using namespace velkorn::web;
  TWebAnswers answers = std::move(pending);
  pending = {};
  answers.overlapCheck = overlap_check != 0;
  answers.saveAll = save == 1;
  answers.saveNamed = save == 2;
  answers.dump = dump != 0;
  TWebToolkit toolkit(std::move(answers), output_folder, dump_folder);
  // A file that is not a script is refused before anything runs, with
  // velkorn-cli's message and status.
  if (const std::string problem = ScriptArgumentProblem(script); !problem.empty()) {
    toolkit.Say(problem);
    outcome = Outcome(toolkit, 2);
    return outcome.c_str();
  }
  try {
    RunProgram({script}, toolkit);
  } catch (const std::exception& error) {
    // Nothing in a script should get here; if something does, the page
    // shows it as a row and stays usable.
    toolkit.AddRow(0, std::string("ERROR: the run stopped: ") + error.what(), TSeverity::Error);
  }
  outcome = Outcome(toolkit, toolkit.ExitStatus());
  return outcome.c_str();
}

// The original (which 0) or the modified file (1) of the next diff, named
// by its path as velkorn-cli diff is given it: returns where its size bytes
// go, or null when it is not read (velkorn_diff then says why) or is empty.
EMSCRIPTEN_KEEPALIVE std::uint8_t* velkorn_diff_file(int which, const char* path, double size) {
  using namespace velkorn;
  using namespace velkorn::web;
  TDiffFile& file = which == 0 ? pendingDiff.original : pendingDiff.modified;
  file.name = StripDirectory(path);
  if (!pendingDiffProblem.empty()) return nullptr;
  if (const std::string problem = DiffFileSizeProblem(static_cast<std::int64_t>(size)); !problem.empty()) {
    pendingDiffProblem = DiffProgram + ("cannot read " + Quoted(path) + ": " + problem);
    return nullptr;
  }
  try {
    file.bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    pendingDiffProblem = "velkorn: not enough memory for " + Quoted(path) + " (" +
                         std::to_string(static_cast<std::int64_t>(size)) + " bytes); nothing was compared";
    return nullptr;
  }
  return file.bytes.data();
}

// Compares the files given, as velkorn-cli diff --ext EXT --version VERSION
// ORIGINAL MODIFIED ("" for an option not given) in the current folder,
// whose patcher.ini (if any) is merged over the built-in catalogue.
EMSCRIPTEN_KEEPALIVE const char* velkorn_diff(const char* ext, const char* version) {
  using namespace velkorn;
  using namespace velkorn::web;
  TDiffRequest request = std::move(pendingDiff);
  pendingDiff = {};
  const std::string problem = std::move(pendingDiffProblem);
  pendingDiffProblem.clear();
  diffScript.clear();
  request.ext = ext;
  request.version = version;
  if (!problem.empty()) {
    outcome = DiffOutcome(2, {problem}, {});
    return outcome.c_str();
  }
  try {
    InitLzexeTables();
    const auto catalogue = LoadCatalogue();
    TDiffResult result = DiffFiles(request, *catalogue);
    if (result.status == TDiffStatus::Refused) {
      outcome = DiffOutcome(2, {DiffProgram + result.error}, {});
      return outcome.c_str();
    }
    std::vector<std::string> messages;
    for (const std::string& message : DiffMessages(result)) messages.push_back(DiffProgram + message);
    diffScript = std::move(result.script);
    outcome = DiffOutcome(result.status == TDiffStatus::Complete ? 0 : 1, messages, result);
  } catch (const std::exception& error) {
    // Out of memory with two large files, say: the page shows it and stays usable.
    diffScript.clear();
    outcome = DiffOutcome(2, {std::string("velkorn: the diff stopped: ") + error.what()}, {});
  }
  return outcome.c_str();
}

// The script of the last velkorn_diff ("" when it made none).
EMSCRIPTEN_KEEPALIVE const char* velkorn_diff_script() { return velkorn::web::diffScript.c_str(); }

// Frees what the last diff holds, and what a diff left unfinished was given.
EMSCRIPTEN_KEEPALIVE void velkorn_diff_end() {
  using namespace velkorn::web;
  pendingDiff = {};
  pendingDiffProblem.clear();
  std::string().swap(diffScript);
  std::string().swap(outcome);
}

}  // extern "C"
