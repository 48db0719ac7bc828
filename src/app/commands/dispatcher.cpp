// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>
#include <string_view>

#include "app/patcher.h"
#include "app/script_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/ini_parser.h"
#include "image/binary.h"
#include "platform/filesystem.h"
#include "script/commands.h"
#include "script/parser.h"
#include "script/token.h"
#include "stream/text.h"

// The command dispatcher: reads one command word at a time and routes it.
// Handlers read their own arguments; one that reads a token too many leaves
// it in `token` with `gotToken` set, and it is dispatched next.

namespace velkorn {

std::int32_t TPatcher::ScriptLine() const { return parser ? parser->lineNumber : 0; }

int TPatcher::ParsePatchFile(const std::string& path) {
  // However the run ends (%END, %ABORT, the end of the script), the rows a
  // front end holds back are shown before anything that comes after it.
  struct TShowRowsAtEnd {
    TToolkit& toolkit;
    ~TShowRowsAtEnd() { toolkit.CommandDone(); }
  } show_rows_at_end{toolkit};
  warned_patch = false;
  warned_escape = false;
  parser = TParser::Create(path, issueHandler);
  EndFile(TFileEnd::Abandoned);
  if (!parser) {
    FlushMessages();
    return 0;
  }
  if (parser->mark != TByteOrderMark::None) toolkit.ScriptNote(listbox, ScriptMarkNote(path, parser->mark));
  ReservePatchRecords(parser->in ? parser->in->Size() : 0);
  workdir = DirectoryPart(AbsolutePath(path)) + "/";
  gotToken = false;
  dumpBase = 0;

  std::string upper;
  std::string last_word;
  TCommandWord command;
  while (gotToken || !parser->Done()) {
    if (!gotToken) parser->ReadToken(token);
    gotToken = false;
    FlushMessages();
    // Scripts write their command words in capitals: no copy is made then.
    const bool capitals =
        std::none_of(token.begin(), token.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!capitals) upper = ToUpper(token);
    const std::string& word = capitals ? token : upper;
    // Most scripts repeat one command: the last look-up is kept.
    if (word != last_word) {
      last_word = word;
      command = LookUpCommand(word);
    }
    if (command.command == TCommand::End) {
      FinishBinary(true);
      FlushMessages();
      return 0;
    }
    if (command.command == TCommand::Abort) {
      if (badversion) continue;
      AbortCommand();
      return 0;
    }
    RunCommand(command);
    toolkit.CommandDone();
  }

  if (binary) {
    FlushMessages();
    Statistics("Reached end of patch script file.");
    FinishBinary(false);
  }
  FlushMessages();
  return 0;
}

// The handler of each command; the loop itself ends the run at %END and %ABORT.
void TPatcher::RunCommand(const TCommandWord& command) {
  const std::string argument(command.argument);
  switch (command.command) {
    using enum TCommand;
    case File: FileCommand(false); break;
    case ExeFile: FileCommand(true); break;
    case MakeFile: MakeFileCommand(); break;
    case NoMsg: NoMsgCommand(); break;
    case NewParas: NewParasCommand(); break;
    case Patch: HandlePatch(); break;
    case PatchFile: PatchFileCommand(); break;
    case Ext: ExtCommand(); break;
    case Version: VersionCommand(); break;
    case ResourceTable: HandleResourcePatch(argument); break;
    case FileName: HandleFilenamePatch(argument); break;
    case EgaHead:
      if (ini->GetInt(inisection, "egahead is filename", 0) != 0) {
        HandleFilenamePatch(argument);
      } else {
        HandleResourcePatch(argument);
      }
      break;
    case LevelText: HandleLevelStringPatch(argument); break;
    case LevelHint:
      if (ini->GetInt(inisection, "multistring hints", 0) != 0) {
        HandleVorticonsHintPatch();
      } else {
        HandleLevelStringPatch(argument);
      }
      break;
    case DumpBase: DumpBaseCommand(); break;
    case Dump: DumpCommand(); break;
    case End:
    case Abort: break;
    case Unknown: UnhandledToken(); break;
  }
}

// %ABORT  -- stops here without saving the current file
void TPatcher::AbortCommand() {
  FlushMessages();
  HandleIssue(
      "Encountered %ABORT command at line " + std::to_string(parser->lineNumber) + " - patching aborted.",
      TSeverity::Note);
  EndFile(TFileEnd::Abandoned);
}

// A word where a command was expected: reported once, then everything up to
// the next word that starts with "%" is skipped silently.
void TPatcher::UnhandledToken() {
  HandleIssue("WARNING: unhandled token " + Quoted(token) + " at line " + std::to_string(parser->lineNumber) +
                  " (line is " + Quoted(std::string(parser->line)) + ")",
              TSeverity::Warning);
  while (!parser->Done()) {
    token = parser->GetToken();
    if (!token.empty() && token[0] == '%') {
      gotToken = true;
      break;
    }
  }
}

// %VERSION 1.4   -- later patch commands take effect only on that release
// %VERSION ALL   -- opens the gate again
void TPatcher::VersionCommand() {
  const std::string wanted = parser->GetToken();
  gotversion = true;
  const std::string line = std::to_string(parser->lineNumber);
  if (ToUpper(wanted) == "ALL") {
    badversion = false;
    gotversion = false;
  } else if (ToUpper(wanted) == ToUpper(exeversion)) {
    HandleIssue(
        "NOTE: %VERSION check succeeded at line " + line + " (current version is " + Quoted(exeversion) + ")",
        TSeverity::Note);
    badversion = false;
  } else {
    const std::string advice = UnknownVersionAdvice(wanted);
    if (!advice.empty()) toolkit.Advise(advice);
    std::string text = "NOTE: %VERSION check failed at line " + line;
    if (!exeversion.empty()) {
      text += " (expected " + Quoted(wanted) + " but current version is " + Quoted(exeversion) + ")";
    }
    HandleIssue(text, TSeverity::Note);
    // A check's reader (a JSON one above all) sees why --strict fails.
    if (!advice.empty() && toolkit.ChecksOnly()) HandleIssue(advice, TSeverity::Warning);
    badversion = true;
  }
}

// A version that no release of the extension has is likely a slip (a level
// editor once wrote "%version 1.4" into Keen Dreams scripts, whose releases
// are 1.05 and 1.13, and every patch after it was skipped). The NOTE row is
// the specified one; the advice goes beside it. "" when the version is one
// of the releases, or no release is identified.
std::string TPatcher::UnknownVersionAdvice(const std::string& wanted) const {
  const std::size_t separator = inisection.find("::");
  if (separator == std::string::npos) return "";
  const std::string ext = inisection.substr(0, separator);
  const std::vector<std::string> versions = ReleaseVersions(*ini, ext);
  std::string list;
  for (const std::string& version : versions) {
    if (ToUpper(version) == ToUpper(wanted)) return "";
    list += (list.empty() ? "" : ", ") + version;
  }
  return "%VERSION " + Quoted(wanted) + " at line " + std::to_string(parser->lineNumber) +
         " names no release of " + ext + " (its releases: " + list + ")";
}

// %EXT CK4   -- finds and identifies the game's executable (CKPATCH mode)
void TPatcher::ExtCommand() {
  const std::string read = parser->GetToken();
  const std::string ext = ToUpper(TrimBlanks(read));
  const std::string exefile = ini->GetString(ext, "exefile", "");
  if (exefile.empty()) {
    HandleIssue("ERROR: unhandled extension " + Quoted(read) + " in %EXT command at line " +
                    std::to_string(parser->lineNumber),
                TSeverity::Error);
    return;
  }
  HandleIssue("Entering CKPATCH mode for extension " + ext, TSeverity::Note);

  if (binary) {
    const std::string version = binary->IsExecutable() ? GetExeVersion(ext, binary->imagesize) : "";
    if (!version.empty()) {
      exeversion = version;
    } else {
      FinishBinary(false);
    }
  }

  bool force = false;
  bool listed = false;
  while (!binary) {
    const int result = OpenBinary(exefile, 0, TTargetMode::Release, force, ext);
    force = true;
    if (result == -1) {
      HandleIssue("User aborted %EXT " + ext + " command at line " + std::to_string(parser->lineNumber),
                  TSeverity::Note);
      break;
    }
    if (result != 1) {
      FlushMessages();
      continue;
    }
    const std::string version = GetExeVersion(ext, binary->imagesize);
    if (!version.empty()) {
      exeversion = version;
      break;
    }
    HandleIssue(DosForm(io_url) + " is an unknown/unsupported version", TSeverity::Error);
    pendingReason = Quoted(io_url) + UnknownReleaseText(ext, binary->imagesize);
    if (!listed) {
      ListSupportedVersions(ext);
      listed = true;
    }
    toolkit.Notify("ERROR: Tried to open an unknown/unsupported version of " + io_name +
                   "\n\nPlease select a different file.");
    EndFile(TFileEnd::Abandoned);
  }

  if (binary) HandleIssue("Executable is detected as version " + Quoted(exeversion), TSeverity::Note);
}

}  // namespace velkorn
