// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The toolkit of velkorn-cli: rows go to standard output, requesters are
// answered by command-line options, by questions on the terminal, or count as
// cancelled; notices go to standard error.

#include <cstdio>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit.h"

namespace velkorn::cli {

// Who answers save and dump requesters.
enum class TWritePolicy {
  Options,   // -o and --dump-dir, else the terminal, else nothing is written
  Never,     // check: nothing is written, and an unsaved file is no error
  OverCopy,  // play: every file over its own copy inside the copy's folder
};

struct TConsoleOptions {
  bool json = false;
  bool quiet = false;                // warnings and errors only
  bool color = false;                // colour the severity tags
  bool interactive = false;          // ask on the terminal what no option answers
  bool liveRows = false;             // write each row out at once (a terminal reads)
  std::string output;                // -o: answers save requesters
  std::string dumpDir;               // --dump-dir: answers %DUMP's requester
  std::deque<std::string> opens;     // --open: answers open requesters in order
  bool overwrite = false;            // an existing file may be replaced
  std::optional<bool> overlapCheck;  // answer to the overlap-check confirm box
  TWritePolicy writes = TWritePolicy::Options;
  std::string copyRoot;        // play: the folder that every write stays in
  bool recordChanges = false;  // --changes: keep what each file's run changed
};

class TConsoleToolkit final : public TToolkit {
 public:
  TConsoleToolkit(TConsoleOptions options, std::FILE* out, std::FILE* err);

  TGadget CreateWindow(const std::string& title, int x, int y, int client_width, int client_height) override;
  int ClientWidth(TGadget window) override;
  int ClientHeight(TGadget window) override;
  TGadget CreateListBox(TGadget parent, int x, int y, int width, int height) override;
  TGadget CreateButton(TGadget parent, const std::string& text, int x, int y, int width, int height) override;
  void SetAnchors(TGadget gadget, unsigned anchors) override;
  void SetIconStrip(TGadget listbox, const std::string& url) override;
  void AddRow(TGadget listbox, const std::string& text, TSeverity severity) override;
  void AddPlacedRow(TGadget listbox, const std::string& text, TSeverity severity,
                    const TRowPlace& place) override;
  void SetStatusText(TGadget window, const std::string& text) override;
  void SetFocus(TGadget gadget) override;
  TEvent WaitEvent() override;
  void Notify(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string RequestFile(const TFileRequest& request) override;
  void FileWritten(const TWriteReport& report) override;
  void Advise(const std::string& text) override;
  bool WantsFileChanges() override { return options.recordChanges; }
  void FileFinished(TFileChanges changes) override { finishedFiles.push_back(std::move(changes)); }
  void CommandDone() override;

  // Error rows, except, under TWritePolicy::Never, the "NOT saved" rows of
  // the saves it declined.
  int ErrorRows() const { return errorRows; }
  // Warning rows and advice (a %VERSION that names no release).
  int WarningRows() const { return warningRows; }
  // The files saved (not dumps), in order, as the requesters were answered.
  const std::vector<std::string>& SavedFiles() const { return savedFiles; }
  // What the run changed in each finished file (with recordChanges).
  const std::vector<TFileChanges>& FinishedFiles() const { return finishedFiles; }
  // Files the user asked for (with -o or --dump-dir) that were not written
  // because that would have replaced a file or left the chosen directory.
  int RefusedWrites() const { return refusedWrites; }

 private:
  bool rowsHeld = false;  // rows written since the last flush
  std::string AnswerSave(const TFileRequest& request);
  std::string AnswerInCopy(const TFileRequest& request);
  std::string AnswerDump(const TFileRequest& request);
  std::string AskSave(const TFileRequest& request);
  std::string Refuse(const std::string& why);
  // An answer of -o or --dump-dir; remembered so that a later file of the same
  // run is never written over it, --overwrite or not.
  std::string Answer(const std::string& path);

  std::set<std::string> answeredPaths;

  TConsoleOptions options;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
  std::vector<std::string> savedFiles;
  std::vector<TFileChanges> finishedFiles;
  bool declinedSave = false;  // the next "NOT saved" row is the check's own doing
  int errorRows = 0;
  int warningRows = 0;
  int refusedWrites = 0;
  int nextGadget = 1;
};

// One row as a JSON object: {"severity": N, "text": "...", "line": L,
// "file": "..."}, line and file null when the row has none; bytes 128 to
// 255 are the Latin-1 characters, control characters are escaped.
std::string FormatJsonRow(const std::string& text, TSeverity severity, const TRowPlace& place);

// One row for a reader: the severity's tag ("warning: ", "error: ", "note: ",
// two spaces for plain rows, four for the messages under an image header),
// then the text; the lines after the first of a multi-line text are indented
// to where the text starts. A text that is not UTF-8 is shown as Latin-1;
// control characters other than tab and line feed are shown as ^X. No line
// feed at the end.
std::string FormatPlainRow(const std::string& text, TSeverity severity, bool color);

}  // namespace velkorn::cli
