// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/entry.h"
#include "frontend/console/cli_common.h"
#include "frontend/console/commands.h"
#include "frontend/console/console_platform.h"
#include "frontend/console/console_toolkit.h"
#include "frontend/console/folder_paths.h"
#include "frontend/console/game_copy.h"
#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

namespace fs = std::filesystem;

// Runs a patch script in a temporary copy of the game folder and starts the result in DOSBox.
// RunPlay checks the script, the folders, the emulator and the size of the copy before it creates
// anything. PlayInCopy then copies, runs the script through RunInCopy and hands the first saved
// executable to StartDosbox. TPlayFolders is filled along the way and must be complete before the
// script runs. The temporary folder belongs to RunPlay, which removes or keeps it whatever status
// comes back.
constexpr const char* Program = "velkorn-cli play";

constexpr const char* Usage =
    "Usage: velkorn-cli play [options] SCRIPT\n"
    "\n"
    "Tries a mod in DOSBox without touching the game: copies the game folder (the\n"
    "script's folder, where a mod keeps the game files beside its script, or\n"
    "--game-dir DIR) into a new temporary folder, runs the script there with the\n"
    "copy as the current folder, saves every finished file over its copy (and\n"
    "every %DUMP into the copy), and starts DOSBox on the patched executable with\n"
    "the copy mounted as C:. A script outside the game folder finds the files\n"
    "beside it as in a normal run; what it saves goes into the copy. DOSBox is\n"
    "started only when the run reported no error. The temporary folder is removed\n"
    "when DOSBox ends, or at Ctrl-C. Nothing is asked: open requesters are\n"
    "answered by --open only.\n"
    "\n"
    "Options:\n"
    "      --game-dir DIR     the folder to copy (at most 256 MB)\n"
    "      --dosbox PROGRAM   the emulator to start (default: dosbox, found on PATH)\n"
    "      --keep             keep the temporary folder and say where it is\n"
    "      --force            start DOSBox even when the run reported an error\n"
    "      --open PATH        answer the next open-file requester (repeatable); a\n"
    "                         PATH in the game folder opens its copy\n"
    "      --json             one JSON object per row, as velkorn-cli --json\n"
    "  -q, --quiet            print warnings and errors only\n"
    "      --no-color         no colour\n"
    "  -h, --help             show this help\n"
    "\n"
    "Exit status:\n"
    "  0    the game ran and the script reported no error row\n"
    "  1    the script reported an error row or a write was refused (DOSBox is\n"
    "       not started, unless --force), or DOSBox failed or ended by a signal\n"
    "  2    a usage error, a script that cannot be read, no DOSBox, a game folder\n"
    "       over 256 MB or that cannot be copied, or a script that saves no\n"
    "       executable\n"
    "  130  interrupted (Ctrl-C): DOSBox is stopped, the copy removed\n";

// 268,435,456 bytes, which still fits the 32-bit unsigned arithmetic used here.
constexpr std::uintmax_t CopyLimitBytes = 256u * 1024u * 1024u;

// Flushes standard output first, so that rows already printed come before the message on a shared
// terminal. The 2 is returned for the caller to pass on.
int Refuse(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
  return 2;
}

// The status of a program that SIGINT ended, as shells give it.
constexpr int InterruptedStatus = 130;

// Reports an end by Ctrl-C. The status is 128 plus 2, the number of SIGINT.
int Interrupted() {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: interrupted\n", Program);
  return InterruptedStatus;
}

// A name DOSBox's shell takes as it stands: eight characters, a dot and
// three, of letters, digits, "_", "-" and "~". Nothing in it can start
// another command or a redirection.
bool IsPlainDosName(const std::string& name) {
  // The split is at the first dot. "KEEN4E.EXE" gives a base of 6 and an extension of 3 and
  // passes; "A.B.C" leaves "B.C" as its extension, whose dot is refused. A name without a dot has
  // an empty extension, which is fine, but an empty base is not.
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  const auto plain = [](const std::string& part, std::size_t most) {
    if (part.size() > most) return false;
    for (const char c : part) {
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '~';
      if (!allowed) return false;
    }
    return true;
  };
  return !base.empty() && plain(base, 8) && plain(extension, 3) && extension.find('.') == std::string::npos;
}

// Looks at the first two bytes, not at the name. DOS accepts the signature as "MZ" or "ZM"; a file
// shorter than two bytes is no executable.
bool IsExecutableFile(const std::string& path) {
  const TStreamPtr stream = OpenStream(path, TOpenMode::Read);
  char head[2] = {};
  const bool read = stream && stream->Read(head, 2) == 2;
  if (stream) stream->Close();
  return read && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'));
}

// The DOSBox commands that start the program at `relative` inside the
// mounted folder: "-c" arguments of an argument vector, no shell between.
std::optional<std::vector<std::string>> DosboxArguments(const std::string& dosbox, const fs::path& relative) {
  // DOSBox carries out the "-c" commands in order. For GAMES/KEEN4E.EXE they are MOUNT C ., C:, CD
  // GAMES, KEEN4E.EXE and EXIT. The "." is DOSBox's own working folder, so it has to be started in
  // the copy.
  std::vector<std::string> arguments = {dosbox, "-noautoexec", "-c", "MOUNT C .", "-c", "C:"};
  const fs::path folder = relative.parent_path();
  for (const fs::path& part : folder) {
    // Each folder has to pass by itself. This also refuses "..", whose base is empty, so a path
    // that leads out of the mounted folder gives no command line.
    if (!IsPlainDosName(Utf8(part))) return std::nullopt;
    arguments.insert(arguments.end(), {"-c", "CD " + Utf8(part)});
  }
  const std::string name = Utf8(relative.filename());
  if (!IsPlainDosName(name)) return std::nullopt;
  // EXIT closes DOSBox once the game ends; without it the wait in StartDosbox would last until the
  // user closed the window.
  arguments.insert(arguments.end(), {"-c", name, "-c", "EXIT"});
  return arguments;
}

// What the options set. An empty gameDir stands for the script's own folder. noColor is kept
// outside console because the colour also depends on --json and on the output stream, which
// RunInCopy weighs together.
struct TPlaySettings {
  TConsoleOptions console;
  std::string gameDir;
  std::string dosbox = "dosbox";
  bool keep = false;
  bool force = false;
  bool noColor = false;
};

// Where play's run takes place: the game folder, its copy, the script as
// given and as run.
struct TPlayFolders {
  // The folders are filled in stages: script and game while RunPlay checks its arguments, copy
  // once the temporary folder exists, and scriptRun in PlayInCopy after the files are copied.
  fs::path game;
  fs::path copy;
  fs::path script;     // the user's, its folders resolved
  fs::path scriptRun;  // its copy, or the script itself when it lies outside the game folder
};

// What the run in the copy left.
struct TRunResult {
  int errorRows = 0;
  int refusedWrites = 0;
  std::string executable;  // the first executable saved; "" when none
};

// Runs the script in the copy, with the copy as the current folder.
TRunResult RunInCopy(const TPlaySettings& settings, const TPlayFolders& folders) {
  // A copy of the options, since the write policy, the folders and the --open paths are changed
  // for this run only.
  TConsoleOptions console = settings.console;
  console.writes = TWritePolicy::OverCopy;
  console.copyRoot = Utf8(folders.copy);
  console.copyFrom = {Utf8(folders.game)};
  // Equal paths mean that the script runs in place, outside the game folder; its folder is then
  // listed beside the game's.
  if (folders.scriptRun == folders.script) console.copyFrom.push_back(Utf8(folders.script.parent_path()));
  // --open paths are the user's: from the folder play was started in, and
  // into the copy when they lie in the game folder.
  for (std::string& open : console.opens) {
    // Has to happen before the current folder changes, as a relative path counts from where play
    // was started. With the game in /g and the copy in /tmp/c, /g/LEVELS/A.DAT becomes
    // /tmp/c/LEVELS/A.DAT, while a path outside /g is only resolved.
    const fs::path path = ResolveFolders(open);
    open = Utf8(IsInside(path, folders.game) ? folders.copy / path.lexically_relative(folders.game) : path);
  }
  // JSON rows are never coloured, whatever the terminal can show.
  console.color = !console.json && UseColor(settings.noColor, stdout);
  console.liveRows = IsTerminal(stdout);
  TConsoleToolkit toolkit(console, stdout, stderr);
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  fs::current_path(folders.copy, error);
  RunProgram({Utf8(folders.scriptRun)}, toolkit);
  // The current folder belongs to the whole process, so it is set back as soon as the run ends.
  // The saved names below are opened from the starting folder again.
  if (!previous.empty()) fs::current_path(previous, error);
  TRunResult result = {toolkit.ErrorRows(), toolkit.RefusedWrites(), ""};
  // Saved files may be data as well, so they are tried in the toolkit's order until one has an
  // executable's signature.
  for (const std::string& saved : toolkit.SavedFiles()) {
    if (IsExecutableFile(saved)) {
      result.executable = saved;
      break;
    }
  }
  return result;
}

// Why a run with errors does not start DOSBox.
std::string NotStartedReason(const TRunResult& run) {
  // Called only for a failed run, so no error rows means that a write was refused. When both
  // happened, only the error rows are mentioned.
  const std::string what = run.errorRows == 0   ? std::string("a refused write")
                           : run.errorRows == 1 ? std::string("1 error row")
                                                : std::to_string(run.errorRows) + " error rows";
  return "the run reported " + what +
         "; DOSBox is not started on a half-patched game (use --force to start it anyway)";
}

// Starts DOSBox on the executable in the copy and waits for it.
int StartDosbox(const std::string& dosbox, const fs::path& copy, const std::string& executable) {
  std::error_code error;
  // If this fails, the path is empty, and DosboxArguments refuses it for its empty file name.
  const fs::path relative = fs::relative(FsPath(executable), copy, error);
  const auto arguments = DosboxArguments(dosbox, relative);
  if (!arguments) {
    return Refuse("cannot start " + Quoted(Utf8(relative)) +
                  " in DOSBox: not a DOS file name (up to 8 letters, digits, _ - ~, a dot and 3 more)");
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s: starting %s on %s\n", Program, Quoted(dosbox).c_str(),
               Quoted(Utf8(relative)).c_str());
  // The copy is the working folder of DOSBox, which is what "MOUNT C ." relies on.
  const TProgramResult result = RunAndWait(*arguments, Utf8(copy));
  // Asked before the other endings, so that a DOSBox brought down by Ctrl-C is not reported as a
  // crash or a bad exit status.
  if (result.end == TProgramEnd::Stopped || InterruptCount() > 0) return Interrupted();
  switch (result.end) {
    case TProgramEnd::NotStarted: return Refuse("cannot start " + Quoted(dosbox) + ": " + result.why);
    case TProgramEnd::Signal:
      std::fprintf(stderr, "%s: DOSBox ended by signal %d (%s)\n", Program, result.status,
                   result.why.c_str());
      return 1;
    case TProgramEnd::Exited:
    // Stopped has already returned above; it is listed so that the switch names it too.
    case TProgramEnd::Stopped: break;
  }
  if (result.status != 0) {
    std::fprintf(stderr, "%s: DOSBox ended with status %d\n", Program, result.status);
    return 1;
  }
  return 0;
}

// Copies, runs and plays; the folder `copy` exists and is removed by the caller.
int PlayInCopy(const TPlaySettings& settings, TPlayFolders& folders, const TCopyPlan& plan,
               const std::string& dosbox) {
  const std::string why = CopyGame(plan, folders.game, folders.copy);
  // The interrupt is looked at before the reason, so that a copy broken off by Ctrl-C ends with
  // 130 and not with 2.
  if (InterruptCount() > 0) return Interrupted();
  if (!why.empty()) return Refuse(why);
  // A script from outside the game folder is run where it is, so that the
  // files beside it are found as in a normal run.
  folders.scriptRun = IsInside(folders.script, folders.game)
                          ? folders.copy / folders.script.lexically_relative(folders.game)
                          : folders.script;

  const TRunResult run = RunInCopy(settings, folders);
  if (InterruptCount() > 0) return Interrupted();
  // Comes before the test for errors: a run with error rows and no executable returns 2, and
  // --force does not help, as there is nothing to start.
  if (run.executable.empty()) return Refuse("the script saved no executable; there is nothing to start");
  const bool failed = run.errorRows > 0 || run.refusedWrites > 0;
  if (failed && !settings.force) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", Program, NotStartedReason(run).c_str());
    return 1;
  }
  const int status = StartDosbox(dosbox, folders.copy, run.executable);
  // With --force a game that ends well still gives 1, because the script had failed. Any other
  // status, such as 130 or 2, is passed on as it is.
  return status == 0 && failed ? 1 : status;
}

}  // namespace

// velkorn-cli play --keep mods/keen4/mymod.pat
int RunPlay(const std::vector<std::string>& arguments) {
  TPlaySettings settings;
  const std::vector<TOption> options = {
      {"game-dir", 0, true}, {"dosbox", 0, true},    {"keep", 0, false},
      {"force", 0, false},   {"open", 0, true},      {"json", 0, false},
      {"quiet", 'q', false}, {"no-color", 0, false}, {"help", 'h', false},
  };
  const auto read = ReadOptions(Program, arguments, options,
                                [&](const std::string& name, const std::string& value) -> std::optional<int> {
                                  if (name == "game-dir") settings.gameDir = value;
                                  if (name == "dosbox") settings.dosbox = value;
                                  if (name == "keep") settings.keep = true;
                                  if (name == "force") settings.force = true;
                                  // Appended, so that repeated --open options answer the
                                  // requesters in the order given.
                                  if (name == "open") settings.console.opens.push_back(value);
                                  if (name == "json") settings.console.json = true;
                                  if (name == "quiet") settings.console.quiet = true;
                                  if (name == "no-color") settings.noColor = true;
                                  if (name != "help") return std::nullopt;
                                  std::fputs(Usage, stdout);
                                  return 0;
                                });
  if (const int* status = std::get_if<int>(&read)) return *status;
  const auto& scripts = std::get<std::vector<std::string>>(read);
  if (scripts.size() != 1 || scripts[0].empty()) return UsageError(Program, "expected one patch script");
  if (const int status = CheckScriptArgument(Program, scripts[0]); status != 0) return status;

  TPlayFolders folders;
  std::error_code error;
  // Both paths are resolved before they are compared. lexically_relative works on the text alone,
  // so a link left in one of them would make a script inside the game folder look as if it lay
  // elsewhere.
  folders.script = ResolveFolders(scripts[0]);
  folders.game = fs::weakly_canonical(
      fs::absolute(settings.gameDir.empty() ? folders.script.parent_path() : FsPath(settings.gameDir), error),
      error);
  if (!IsDirectory(Utf8(folders.game)))
    return UsageError(Program, "--game-dir " + Quoted(settings.gameDir) + " is not a directory");
  // Absolute: the emulator starts inside the copy, not where it was named.
  const std::string dosbox = AbsolutePath(FindProgram(settings.dosbox));
  // Settled before the copy is planned, so a missing emulator costs no copying. The message
  // mentions PATH only for a name without a slash, as one with a slash is not searched for there.
  if (dosbox.empty()) {
    return Refuse("DOSBox not found: no program " + Quoted(settings.dosbox) +
                  (settings.dosbox.find('/') == std::string::npos ? " on PATH" : "") +
                  " (install DOSBox, or name it with --dosbox PROGRAM)");
  }
  // Measures the folder without a temporary folder being there yet, so the refusals below have
  // nothing to clean up.
  const TCopyPlan plan = PlanCopy(folders.game, CopyLimitBytes);
  if (!plan.refusal.empty()) return Refuse(plan.refusal);
  if (plan.bytes > CopyLimitBytes) {
    return Refuse("the game folder " + Quoted(Utf8(folders.game)) +
                  " holds more than 256 MB; it is not copied");
  }
  // Skipped entries are told but do not stop the command.
  for (const std::string& line : plan.skipped) std::fprintf(stderr, "%s: %s\n", Program, line.c_str());

  // From here on Ctrl-C stops DOSBox and removes the copy.
  const TInterruptCatcher catcher;
  std::string why;
  // Made only after the catcher is in place, so that a Ctrl-C from here on cannot end the process
  // with the folder left behind.
  const std::string copy = MakeTempFolder("velkorn-play-", why);
  if (copy.empty()) return Refuse("cannot make a temporary folder: " + why);
  folders.copy = FsPath(copy);
  // Kept in a variable and not returned at once, because the folder has to be dealt with after
  // each way out of PlayInCopy, failures included.
  const int status = PlayInCopy(settings, folders, plan, dosbox);
  if (settings.keep) {
    std::fprintf(stderr, "%s: the copy is kept in %s\n", Program, Quoted(copy).c_str());
  } else {
    // With the error code a failed removal throws nothing, and the status of the run stands.
    fs::remove_all(folders.copy, error);
  }
  return status;
}

}  // namespace velkorn::cli
