// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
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
#include "frontend/console/console_toolkit.h"
#include "frontend/console/console_platform.h"
#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* Program = "velkorn-cli play";

constexpr const char* Usage =
    "Usage: velkorn-cli play [options] SCRIPT\n"
    "\n"
    "Tries a mod in DOSBox without touching the game: copies the game folder (the\n"
    "script's folder, where a mod keeps the game files beside its script, or\n"
    "--game-dir DIR) into a new temporary folder, puts the script in the copy, runs\n"
    "it there with the copy as the current folder, saves every finished file over\n"
    "its copy (and every %DUMP into the copy), and starts DOSBox on the patched\n"
    "executable with the copy mounted as C:. The temporary folder is removed when\n"
    "DOSBox ends. Nothing is asked: open requesters are answered by --open only.\n"
    "\n"
    "Options:\n"
    "      --game-dir DIR     the folder to copy (at most 256 MB)\n"
    "      --dosbox PROGRAM   the emulator to start (default: dosbox, found on PATH)\n"
    "      --keep             keep the temporary folder and say where it is\n"
    "      --open PATH        answer the next open-file requester (repeatable)\n"
    "      --json             one JSON object per row, as velkorn-cli --json\n"
    "  -q, --quiet            print warnings and errors only\n"
    "      --no-color         no colour\n"
    "  -h, --help             show this help\n"
    "\n"
    "Exit status:\n"
    "  0  the game ran and the script reported no error row\n"
    "  1  the script reported an error row or a write was refused (the game is\n"
    "     started all the same), or DOSBox ended with a failure status\n"
    "  2  a usage error, a script that cannot be read, no DOSBox, a game folder\n"
    "     over 256 MB, or a script that saves no executable\n";

constexpr std::uintmax_t CopyLimitBytes = 256u * 1024u * 1024u;

int Refuse(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
  return 2;
}

// The bytes of the regular files under the folder, not following linked
// folders; stops counting once past the limit.
std::uintmax_t FolderBytes(const fs::path& folder, std::error_code& error) {
  std::uintmax_t total = 0;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) total += it->file_size(error);
    if (total > CopyLimitBytes) break;
  }
  return total;
}

// Folders and regular files (a linked file as the file it names); linked
// folders are not followed, so a link back up cannot make the copy endless.
bool CopyFolder(const fs::path& from, const fs::path& to, std::error_code& error) {
  for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    // A temporary folder inside the game folder must not copy itself.
    if (it->path() == to) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::path target = to / fs::relative(it->path(), from, error);
    if (error) return false;
    if (it->is_directory(error) && !it->is_symlink(error)) {
      fs::create_directories(target, error);
    } else if (it->is_regular_file(error)) {
      fs::copy_file(it->path(), target, error);
    }
    if (error) return false;
  }
  return !error;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  const auto [folder_end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end();
}

// A name DOSBox's shell takes as it stands: eight characters, a dot and
// three, of letters, digits, "_", "-" and "~". Nothing in it can start
// another command or a redirection.
bool IsPlainDosName(const std::string& name) {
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
  std::vector<std::string> arguments = {dosbox, "-noautoexec", "-c", "MOUNT C .", "-c", "C:"};
  const fs::path folder = relative.parent_path();
  for (const fs::path& part : folder) {
    if (!IsPlainDosName(Utf8(part))) return std::nullopt;
    arguments.insert(arguments.end(), {"-c", "CD " + Utf8(part)});
  }
  const std::string name = Utf8(relative.filename());
  if (!IsPlainDosName(name)) return std::nullopt;
  arguments.insert(arguments.end(), {"-c", name, "-c", "EXIT"});
  return arguments;
}

struct TPlaySettings {
  TConsoleOptions console;
  std::string gameDir;
  std::string dosbox = "dosbox";
  bool keep = false;
  bool noColor = false;
};

// Runs the copied script in the copy; the status of the run's rows and the
// executable it saved ("" when none).
int RunInCopy(TPlaySettings& settings, const fs::path& copy, const std::string& script,
              std::string& executable) {
  TConsoleOptions console = settings.console;
  console.writes = TWritePolicy::OverCopy;
  console.copyRoot = Utf8(copy);
  console.color = !console.json && UseColor(settings.noColor);
  console.liveRows = StdoutIsTerminal();
  TConsoleToolkit toolkit(console, stdout, stderr);
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  fs::current_path(copy, error);
  RunProgram({script}, toolkit);
  if (!previous.empty()) fs::current_path(previous, error);
  for (const std::string& saved : toolkit.SavedFiles()) {
    if (IsExecutableFile(saved)) {
      executable = saved;
      break;
    }
  }
  return toolkit.ErrorRows() > 0 || toolkit.RefusedWrites() > 0 ? 1 : 0;
}

// Copies, runs and plays; the folder `copy` exists and is removed by the caller.
int PlayInCopy(TPlaySettings& settings, const fs::path& game, const fs::path& copy, const fs::path& script,
               const std::string& dosbox) {
  std::error_code error;
  if (!CopyFolder(game, copy, error)) {
    return Refuse("cannot copy " + Quoted(Utf8(game)) + " to " + Quoted(Utf8(copy)) + ": " + error.message());
  }
  fs::path script_copy = copy / script.filename();
  if (IsInside(script, game)) {
    script_copy = copy / fs::relative(script, game, error);
  } else {
    fs::copy_file(script, script_copy, fs::copy_options::overwrite_existing, error);
    if (error) return Refuse("cannot copy " + Quoted(Utf8(script)) + ": " + error.message());
  }

  std::string executable;
  const int run_status = RunInCopy(settings, copy, Utf8(script_copy), executable);
  if (executable.empty()) return Refuse("the script saved no executable; there is nothing to start");
  const fs::path relative = fs::relative(fs::weakly_canonical(FsPath(executable), error), copy, error);
  const auto arguments = DosboxArguments(dosbox, relative);
  if (!arguments) {
    return Refuse("cannot start " + Quoted(Utf8(relative)) +
                  " in DOSBox: not a DOS file name (up to 8 letters, digits, _ - ~, a dot and 3 more)");
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s: starting %s on %s\n", Program, Quoted(dosbox).c_str(),
               Quoted(Utf8(relative)).c_str());
  std::string why;
  const int status = RunAndWait(*arguments, Utf8(copy), why);
  if (status < 0) return Refuse("cannot start " + Quoted(dosbox) + ": " + why);
  if (status != 0) {
    std::fprintf(stderr, "%s: DOSBox ended with status %d\n", Program, status);
    return 1;
  }
  return run_status;
}

}  // namespace

// velkorn-cli play --keep mods/keen4/mymod.pat
int RunPlay(const std::vector<std::string>& arguments) {
  TPlaySettings settings;
  const std::vector<TOption> options = {
      {"game-dir", 0, true}, {"dosbox", 0, true},   {"keep", 0, false},     {"open", 0, true},
      {"json", 0, false},    {"quiet", 'q', false}, {"no-color", 0, false}, {"help", 'h', false},
  };
  const auto read = ReadOptions(Program, arguments, options,
                                [&](const std::string& name, const std::string& value) -> std::optional<int> {
                                  if (name == "game-dir") settings.gameDir = value;
                                  if (name == "dosbox") settings.dosbox = value;
                                  if (name == "keep") settings.keep = true;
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

  std::error_code error;
  const fs::path script = fs::weakly_canonical(fs::absolute(FsPath(scripts[0]), error), error);
  const fs::path game = fs::weakly_canonical(
      fs::absolute(settings.gameDir.empty() ? script.parent_path() : FsPath(settings.gameDir), error), error);
  if (!IsDirectory(Utf8(game)))
    return UsageError(Program, "--game-dir " + Quoted(settings.gameDir) + " is not a directory");
  // Absolute: the emulator starts inside the copy, not where it was named.
  const std::string dosbox = AbsolutePath(FindProgram(settings.dosbox));
  if (dosbox.empty()) {
    return Refuse("DOSBox not found: no program " + Quoted(settings.dosbox) +
                  (settings.dosbox.find('/') == std::string::npos ? " on PATH" : "") +
                  " (install DOSBox, or name it with --dosbox PROGRAM)");
  }
  const std::uintmax_t bytes = FolderBytes(game, error);
  if (error) return Refuse("cannot read " + Quoted(Utf8(game)) + ": " + error.message());
  if (bytes > CopyLimitBytes) {
    return Refuse("the game folder " + Quoted(Utf8(game)) + " holds more than 256 MB; it is not copied");
  }

  std::string why;
  const std::string copy = MakeTempFolder("velkorn-play-", why);
  if (copy.empty()) return Refuse("cannot make a temporary folder: " + why);
  const int status = PlayInCopy(settings, game, FsPath(copy), script, dosbox);
  if (settings.keep) {
    std::fprintf(stderr, "%s: the copy is kept in %s\n", Program, Quoted(copy).c_str());
  } else {
    fs::remove_all(FsPath(copy), error);
  }
  return status;
}

}  // namespace velkorn::cli
