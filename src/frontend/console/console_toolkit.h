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

#include "platform/windowless_toolkit.h"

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
  std::string copyRoot;  // play: the folder that every write stays in
  // play: folders whose files are saved at the same place inside copyRoot
  // (the game folder, and the script's folder when it lies outside).
  std::vector<std::string> copyFrom;
  bool recordChanges = false;  // --changes: keep what each file's run changed
};

class TConsoleToolkit final : public TWindowlessToolkit {
 public:
  TConsoleToolkit(TConsoleOptions options, std::FILE* out, std::FILE* err);

  void AddPlacedRow(TGadget listbox, const std::string& text, TSeverity severity,
                    const TRowPlace& place) override;
  void Notify(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string RequestFile(const TFileRequest& request) override;
  void FileWritten(const TWriteReport& report) override;
  void FileRead(const std::string& path) override;
  void Advise(const std::string& text) override;
  void ScriptNote(TGadget listbox, const std::string& text) override;
  bool ChecksOnly() override { return options.writes == TWritePolicy::Never; }
  bool WantsFileChanges() override { return options.recordChanges; }
  void FileFinished(TFileChanges changes) override { finishedFiles.push_back(std::move(changes)); }
  void CommandDone() override;

  int ErrorRows() const { return errorRows; }
  // Warning rows and advice (a %VERSION that names no release; in a check
  // it is a warning row as well).
  int WarningRows() const { return warningRows; }
  // The files saved (not dumps), in order, as the requesters were answered.
  const std::vector<std::string>& SavedFiles() const { return savedFiles; }
  // What the run changed in each finished file (with recordChanges).
  const std::vector<TFileChanges>& FinishedFiles() const { return finishedFiles; }
  // Files the user asked for (with -o or --dump-dir) that were not written
  // because that would have replaced a file or left the chosen directory.
  int RefusedWrites() const { return refusedWrites; }
  // The files the run read (the script aside), and those it asked to write
  // (saves and dumps, written or not), as the core named them.
  const std::vector<std::string>& ReadFiles() const { return readFiles; }
  const std::vector<std::string>& WrittenFiles() const { return writtenFiles; }

 private:
  bool rowsHeld = false;  // rows written since the last flush
  std::string AnswerSave(const TFileRequest& request);
  std::string AnswerInCopy(const TFileRequest& request);
  std::string AnswerDump(const TFileRequest& request);
  std::string AskSave(const TFileRequest& request);
  std::string Refuse(const std::string& why);
  void MakeFolder(const std::string& folder);
  // A line on standard error, after the rows before it; paths in it come
  // from the script, so control characters are shown as ^X.
  void SayOnError(const std::string& text);
  // An answer of -o or --dump-dir; remembered so that a later file of the same
  // run is never written over it, --overwrite or not.
  std::string Answer(const std::string& path);

  std::set<std::string> answeredPaths;
  std::vector<std::string> readFiles;
  std::vector<std::string> writtenFiles;

  TConsoleOptions options;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
  std::vector<std::string> savedFiles;
  std::vector<TFileChanges> finishedFiles;
  int errorRows = 0;
  int warningRows = 0;
  int refusedWrites = 0;
};

}  // namespace velkorn::cli
