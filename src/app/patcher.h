// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one object of a patch run: the tokenizer, the catalogue, the current
// file image, the patch records, the message-log window and the script state.
// Its methods live in app/, the command families in app/commands/; the layers
// below offer functions and classes over their own data and know nothing of
// it.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_changes.h"
#include "catalogue/candidates.h"
#include "catalogue/target_mode.h"
#include "image/patch_info.h"
#include "platform/stream.h"
#include "platform/toolkit.h"
#include "report/issue_handler.h"
#include "velkorn_version.h"

namespace velkorn {

class TBinary;
class TIniParser;
class TParser;
struct TCommandWord;

// How the current file stops being current.
enum class TFileEnd {
  // Finished (saved or not): its name, path, position and patch records go
  // with it.
  Closed,
  // Dropped unsaved (%ABORT, a failed %NEWPARAS, a file of the wrong size or
  // release): its name, path and records stay, as later messages still name
  // the file, until the next file begins.
  Abandoned,
};

class TPatcher {
 public:
  explicit TPatcher(TToolkit& toolkit_ref);
  // A patcher for another run in the window of an earlier one, whose rows
  // are cleared first.
  TPatcher(TToolkit& toolkit_ref, const TPatcher& earlier);
  ~TPatcher();
  TPatcher(const TPatcher&) = delete;
  TPatcher& operator=(const TPatcher&) = delete;

  // app/patch_records.cpp
  // Room for the patch records a script of that many bytes can hold.
  void ReservePatchRecords(std::int64_t script_bytes);
  int AddPatch(const TPatchInfo& patch);
  int CheckPatches();
  // app/messages.cpp
  int HandleIssue(const std::string& text, TSeverity severity);
  // app/patch_records.cpp
  int Statistics(const std::string& heading);
  // app/messages.cpp
  int MessagesToIssues();
  int ProcessMessages(TBinary* image, std::int32_t line);
  int FlushMessages();
  // Shows the notices the image queued, each in a modal box; called right
  // after every load and write, which are the operations that raise them.
  void ShowNotices(TBinary& image);
  // app/current_file.cpp: the image becomes the current file, with its name,
  // its path, position 0, no patch records and no release identified.
  void BeginFile(std::shared_ptr<TBinary> image, const std::string& name, const std::string& url);
  // The current file is released; see TFileEnd for what stays.
  void EndFile(TFileEnd how);
  // Leaves CKPATCH mode: no release, no %VERSION gate.
  void ClearRelease();
  // app/finish.cpp
  int FinishBinary(bool ended_by_end);
  // app/commands/file_commands.cpp
  int PatchFile(const std::string& name, const std::string& command, std::int32_t line, std::int32_t seek,
                std::int32_t length, std::int32_t max_size, std::int32_t alt_size);
  // app/commands/patch_command.cpp
  int PatchString();
  int PatchNumber();
  // As PatchNumber, for the number token `text` whose value is already read.
  int PatchNumber(std::string_view text, std::int32_t value);
  int HandlePatch();
  // ProcessMessages for the image after a %PATCH value, the quick way out first.
  void ProcessValueMessages();
  // app/commands/level_commands.cpp
  int HandleVorticonsHintPatch();
  int HandleLevelStringPatch(const std::string& kind);
  // app/commands/resource_commands.cpp
  int HandleResourcePatch(const std::string& name);
  int HandleFilenamePatch(const std::string& name);
  // app/open_binary.cpp
  std::vector<std::string> FindBinaries(const std::string& pattern, std::int32_t size, TTargetMode mode,
                                        const std::string& ext);
  int OpenBinary(const std::string& name, std::int32_t size, TTargetMode mode, bool force,
                 const std::string& ext);
  // app/commands/file_commands.cpp
  int FileCommand(bool executable);
  // app/open_binary.cpp
  int ListSupportedVersions(const std::string& ext);
  std::string GetExeVersion(const std::string& ext, std::int32_t size);
  // A count of the catalogue, 0 when it is out of range (reported once a
  // run).
  std::int32_t CatalogueCount(const std::string& section, const std::string& key);
  // app/commands/file_commands.cpp
  bool CheckFileOpen(const std::string& command, bool executable_required);
  // app/commands/dispatcher.cpp
  int ParsePatchFile(const std::string& path);
  // The line of the script being read; 0 before a script is read.
  std::int32_t ScriptLine() const;
  // app/patcher.cpp
  int ShowLoop();
  // After ShowLoop: the script the user asked to run next in this window
  // (Run again, a dropped script), or "" when the window was closed.
  const std::string& NextScript() const { return nextScript; }
  // The image messages waiting for the row that names their script line,
  // and that line (-1 while none wait): read-only, for the tests.
  const std::shared_ptr<std::deque<std::string>>& PendingMessages() const { return messagelist; }
  std::int32_t PendingLine() const { return lastline; }

 private:
  // The toolkit comes first so that the window fields can be built from it.
  TToolkit& toolkit;

 public:
  // The state that the command families share: the catalogue, the script
  // and its look-ahead token, the current file and where the next byte goes,
  // the identified release and its %VERSION gate, the patch records. Only
  // TPatcher's own methods reach it in the program; it is public for the
  // tests, which set a run up through it (an image, a release, a script
  // position) and look at what a command left. The window's gadgets are
  // public for the same reason: the front ends' tests find them by these.
  std::shared_ptr<TIniParser> ini;
  std::shared_ptr<TParser> parser;
  std::shared_ptr<TBinary> binary;
  std::string io_name;
  std::string io_url;
  std::int32_t io_position = 0;
  std::string workdir;
  TGadget win = 0;
  TGadget listbox = 0;
  TGadget closebutton = 0;
  std::shared_ptr<TIssueHandlerGUI> issueHandler;
  std::string token;
  bool gotToken = false;
  bool warned_patch = false;
  bool warned_version = false;
  std::string inisection;
  std::string exeversion;
  bool gotversion = false;
  bool badversion = false;
  std::vector<TPatchInfo> PatchList;
  // The script of this run, as the program was given it: public, as the
  // program entry sets it (app/entry.cpp).
  std::string scriptPath;

 private:
  // The state of one family each.
  // The messages (app/messages.cpp): an image's messages waiting for the
  // row that names their script line (created on first use), and that line,
  // -1 while none wait.
  std::shared_ptr<std::deque<std::string>> messagelist;
  std::int32_t lastline = -1;
  // The value writers of %PATCH and the level texts: the current command
  // reported an out-of-range byte already.
  bool warned_outofrange = false;
  // The dispatcher clears it when a script starts; nothing reads it.
  bool warned_escape = false;
  // The catalogue counts (app/open_binary.cpp): those already reported as out
  // of range ("section\nkey").
  std::set<std::string> reported_counts;
  // The dump commands (app/commands/file_commands.cpp): the run's dump base,
  // set by %DUMPBASE; only its low 16 bits take effect.
  std::int32_t dumpBase = 0;

  // Commands the dispatcher carries out itself (app/commands/dispatcher.cpp).
  void RunCommand(const TCommandWord& command);
  void ExtCommand();
  void VersionCommand();
  std::string UnknownVersionAdvice(const std::string& wanted) const;
  void AbortCommand();
  void UnhandledToken();
  // app/commands/file_commands.cpp: the steps of PatchFile. The source's path,
  // "" when the user cancelled the requester.
  std::string FindPatchSource(const std::string& name);
  // How many of the available bytes are copied; reports a source that is
  // too short or too long.
  std::int64_t PatchSourceAmount(const std::string& name, std::int64_t available, std::int32_t length,
                                 std::int32_t max_size, std::int32_t alt_size);
  void CopyIntoImage(const TStreamPtr& source, std::int32_t seek, std::int64_t count,
                     const std::string& out_of_range_error);
  // app/commands/make_file_command.cpp
  void MakeFileCommand();
  // app/commands/no_msg_command.cpp
  void NoMsgCommand();
  // app/commands/file_commands.cpp
  void PatchFileCommand();
  void NewParasCommand();
  void DumpBaseCommand();
  void DumpCommand();
  // app/commands/resource_commands.cpp: true when the resource or level command
  // can write (CKPATCH mode and a file); otherwise reports why.
  bool CheckCkpatchCommand(const std::string& command);
  // Reads a resource command's one argument into `token`; true when the
  // command is to be carried out (not skipped by %VERSION, and
  // CheckCkpatchCommand agrees).
  bool ReadResourceArgument(const std::string& command);
  // app/commands/level_commands.cpp: one byte of a level text.
  bool PutLevelByte(std::uint8_t value, const std::string& shown);
  // app/commands/patch_command.cpp: the first raw %PATCH or %PATCHFILE in a known
  // release without a %VERSION gets a warning.
  void WarnRawCommandWithoutVersion(const std::string& command);
  // app/open_binary.cpp: what a file search does with each executable it
  // loads.
  TCandidateLoaded CandidateLoaded(TTargetMode mode, const std::string& ext);
  // Builds the window and binds the issue handler (app/patcher.cpp).
  void BuildWindow();
  void BindIssueHandler();
  // app/messages.cpp: appends a row with the line it belongs to and the
  // current file.
  void AddRow(const std::string& text, TSeverity severity, std::int32_t line);
  // Where a row belongs: the line given, else the line of the command that
  // is reporting (see commandLine), else the tokenizer's line.
  TRowPlace PlaceOfRow(std::int32_t line) const;
  // The script line of the command whose rows are being reported, while the
  // tokenizer has read past it (%PATCHFILE looks one token ahead for its
  // optional numbers); 0 when the tokenizer's line is the command's.
  std::int32_t commandLine = 0;

  // The current file's first bytes, kept only for a toolkit that wants to
  // know what each file's run changed (app/current_file.cpp).
  std::optional<TFileOrigin> origin;
  std::string nextScript;
  // Where the current file was saved; "" until it is.
  std::string savedPath;
  // Why the next open requester comes up, when its caller knows better than
  // the search (app/open_binary.cpp).
  std::string pendingReason;
};

// The application title: the window title, box captions, the signature in
// written executables and velkorn-cli --version.
inline constexpr const char* ApplicationTitleText = "Velkorn v" VELKORN_VERSION;

}  // namespace velkorn
