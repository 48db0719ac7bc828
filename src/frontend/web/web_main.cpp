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
#include <emscripten.h>

#include <exception>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/patcher.h"
#include "app/script_file.h"
#include "frontend/web/web_toolkit.h"
#include "stream/json_text.h"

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

}  // extern "C"
