// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The toolkit of the web module: one run without a person at it. Requesters
// are answered from the answers the page gave up front, as velkorn-cli's
// options answer them without a terminal; a requester that no answer takes
// is cancelled and listed, so that the page can ask the user and run again.
// Rows are kept as velkorn-cli --json prints them, and what velkorn-cli
// would print on standard error is kept as messages.

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/windowless_toolkit.h"

namespace velkorn::web {

struct TWebAnswers {
  std::deque<std::string> opens;  // open requesters, in order (--open)
  bool overlapCheck = true;       // the overlap question (--overlap-check)
  bool saveAll = false;           // every finished file under its own name (-o DIR/)
  // Or only the files named here: a finished file's name and the path it is
  // saved as, inside the output folder.
  bool saveNamed = false;
  std::map<std::string, std::string> saveAs;
  bool dump = false;  // %DUMP into the dump folder (--dump-dir)
};

// A requester that was cancelled because no answer took it.
struct TWebRequest {
  std::string kind;    // "open", "openSource", "save", "dump"
  std::string prompt;  // the requester's own prompt
  std::string file;    // the name of the file it is about
  std::string reason;  // why no answer took it
};

// A file the run wrote: a finished file or a dump.
struct TWebSaved {
  std::string kind;  // "file" or "dump"
  std::string path;  // as written, inside the output or the dump folder
};

class TWebToolkit final : public TWindowlessToolkit {
 public:
  // Saves go into output_folder, dumps into dump_folder (both end in "/").
  TWebToolkit(TWebAnswers answers, std::string output_folder, std::string dump_folder);

  void AddPlacedRow(TGadget listbox, const std::string& text, TSeverity severity,
                    const TRowPlace& place) override;
  void Notify(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string RequestFile(const TFileRequest& request) override;
  void FileWritten(const TWriteReport& report) override;
  void Advise(const std::string& text) override;

  // Each row as one velkorn-cli --json line, without the line feed.
  const std::vector<std::string>& Rows() const { return rows; }
  // Each line velkorn-cli would print on standard error, without its line feed.
  const std::vector<std::string>& Messages() const { return messages; }
  const std::vector<TWebRequest>& Requests() const { return requests; }
  const std::vector<TWebSaved>& Saved() const { return saved; }
  // The exit status velkorn-cli would end with: 1 after an error row or a
  // refused write, 0 otherwise.
  int ExitStatus() const { return errorRows > 0 || refusedWrites > 0 ? 1 : 0; }
  // Adds a message as velkorn-cli prints one of its own ("velkorn-cli: TEXT").
  void Say(const std::string& text);

 private:
  std::string AnswerSave(const TFileRequest& request);
  std::string AnswerDump(const TFileRequest& request);
  std::string Answer(const std::string& path);
  std::string Refuse(const std::string& why);
  std::string Cancel(const TFileRequest& request, const std::string& reason);

  TWebAnswers answers;
  std::string outputFolder;
  std::string dumpFolder;
  std::set<std::string> answeredPaths;
  std::vector<std::string> rows;
  std::vector<std::string> messages;
  std::vector<TWebRequest> requests;
  std::vector<TWebSaved> saved;
  int errorRows = 0;
  int refusedWrites = 0;
};

}  // namespace velkorn::web
