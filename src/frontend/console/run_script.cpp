// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "app/licence.h"
#include "app/patcher.h"
#include "frontend/console/changes_output.h"
#include "frontend/console/cli_common.h"
#include "frontend/console/commands.h"
#include "frontend/console/console_platform.h"
#include "frontend/console/console_toolkit.h"
#include "frontend/console/terminal_prompt.h"
#include "platform/filesystem.h"
#include "platform/fs_path.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

// Runs a patch script from the command line, either for real (RunScript) or without writing
// (RunCheck). Both read their options into one TRunSettings through TakeOption, check the script
// and the --changes path, and only then call RunOnConsole. That function adds what depends on the
// terminal, runs the script through a TConsoleToolkit and returns counts as a TRunOutcome. Each
// command turns those counts into its exit status by its own rule. Problems found before the run
// return early, so no script has run by then.
constexpr const char* Usage =
    "Usage: velkorn-cli [options] SCRIPT\n"
    "       velkorn-cli check [options] SCRIPT\n"
    "       velkorn-cli play [options] SCRIPT\n"
    "       velkorn-cli unlzexe [--overwrite] IN OUT\n"
    "       velkorn-cli identify FILE...\n"
    "       velkorn-cli catalogue\n"
    "       velkorn-cli diff [options] ORIGINAL MODIFIED\n"
    "\n"
    "Runs the patch script SCRIPT and prints its message log, one row per line:\n"
    "\"warning: \", \"error: \" or \"note: \" in front of the row, two spaces for plain\n"
    "rows, four for the messages a file raised (under their \"Binary reports\" row).\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH       answer the save requesters of finished files: an\n"
    "                          existing directory keeps the file's own name, any\n"
    "                          other path is used as it is; a PATH that ends in\n"
    "                          \"/\" is a directory, made when it is missing\n"
    "      --dump-dir DIR      answer %DUMP's requester: the dump goes into DIR under\n"
    "                          the last part of the name the script gives; a DIR\n"
    "                          that ends in \"/\" is made when it is missing\n"
    "      --open PATH         answer the next open-file requester (repeatable, used\n"
    "                          in order)\n"
    "      --overwrite         allow replacing an existing file\n"
    "      --overlap-check     answer OK to \"Check for patches that get overwritten\n"
    "                          by other patches?\" without asking\n"
    "      --no-overlap-check  answer Cancel to it (without a terminal the answer is\n"
    "                          OK)\n"
    "      --changes FILE      write what the run changed in each finished file to\n"
    "                          FILE, as JSON; \"-\" writes it to standard output\n"
    "                          (the rows then go to standard error). An existing\n"
    "                          FILE is replaced only with --overwrite, and never a\n"
    "                          file the run reads or writes\n"
    "      --json              one JSON object per row: {\"severity\": N, \"text\":\n"
    "                          \"...\", \"line\": L, \"file\": \"NAME\"} with N -1 plain,\n"
    "                          0 warning, 1 error, 2 note, 3 a file's own message; L\n"
    "                          the script line and NAME the current file, or null\n"
    "  -q, --quiet             print warnings and errors only (with the messages\n"
    "                          under a \"Binary reports\" row)\n"
    "      --no-color          no colour (colour is used only when standard output\n"
    "                          is a terminal and NO_COLOR is not set)\n"
    "  -h, --help              show this help and exit\n"
    "      --version           print the program's name, version and licence and exit\n"
    "  --                      end of the options: the next argument is the script\n"
    "\n"
    "Requesters: when standard input is a terminal, a requester that no option\n"
    "answers is asked on the terminal with its own prompt and path; Enter takes the\n"
    "path shown, an empty line or Ctrl-D cancels. Yes/no questions take y or n;\n"
    "Enter takes the capital letter. Without a terminal nothing waits: such a\n"
    "requester counts as cancelled, so a file is saved only where -o says and a\n"
    "%DUMP is written only with --dump-dir. An existing file is replaced only with\n"
    "--overwrite (or a yes on the terminal), and never one that -o or --dump-dir\n"
    "wrote earlier in the same run. Standard error says where each %DUMP went and\n"
    "why a save or dump failed.\n"
    "\n"
    "Exit status:\n"
    "  0  the run reported no error row\n"
    "  1  the run reported an error row (a file not saved counts), or a file that\n"
    "     -o, --dump-dir or --changes asked for was refused\n"
    "  2  a usage error, a script that cannot be read or is no script (an\n"
    "     executable or other binary file), or a --changes FILE refused before\n"
    "     the run\n"
    "\n"
    "check runs a script without writing anything; play runs it on a copy of the\n"
    "game and starts DOSBox on the result (velkorn-cli check --help, play --help);\n"
    "diff writes the script that turns one file into another (diff --help).\n"
    "The subcommands have exit statuses of their own.\n"
    "A script named like a subcommand is run as ./NAME or after --.\n";

constexpr const char* CheckUsage =
    "Usage: velkorn-cli check [options] SCRIPT\n"
    "\n"
    "Runs the patch script SCRIPT as velkorn-cli SCRIPT does and prints its rows,\n"
    "but writes nothing: every save and %DUMP is answered \"do not write\" and no\n"
    "file is created; a finished file gets the note \"Patched file was not saved\n"
    "(check only)\" (no error here). The overlap check always runs. Open requesters\n"
    "are answered by --open, or on a terminal.\n"
    "\n"
    "Options:\n"
    "      --strict         count warnings as errors: a warning row, a %VERSION that\n"
    "                       names no release of the extension (also a warning row\n"
    "                       here), or data after an executable's load image that a\n"
    "                       save drops fails the check\n"
    "      --open PATH      answer the next open-file requester (repeatable)\n"
    "      --changes FILE   write what the run would change to FILE, as JSON (\"-\":\n"
    "                       to standard output, the rows to standard error)\n"
    "      --overwrite      let --changes replace an existing FILE (never the script\n"
    "                       or a file the run reads)\n"
    "      --json           one JSON object per row, as velkorn-cli --json\n"
    "  -q, --quiet          print warnings and errors only\n"
    "      --no-color       no colour\n"
    "  -h, --help           show this help\n"
    "\n"
    "Exit status:\n"
    "  0  no error row (with --strict: no warning either)\n"
    "  1  an error row (with --strict: or a warning), or a --changes FILE that\n"
    "     the run read\n"
    "  2  a usage error, a script that cannot be read or is no script, or a\n"
    "     --changes FILE refused before the run\n";

// What a run and a check share: the options that shape the output.
struct TRunSettings {
  // Filled in two steps: TakeOption stores what the user asked for, RunOnConsole adds color,
  // interactive and liveRows just before the run.
  TConsoleOptions console;
  // Kept apart from console.color, which can be settled only once the stream for the rows is
  // known.
  bool noColor = false;
  // Only check offers this option. It changes the exit status after the run, not the run itself.
  bool strict = false;
  std::string changes;  // --changes FILE
};

// The options of a run and a check; those of check are a subset.
std::optional<int> TakeOption(TRunSettings& settings, const std::string& name, const std::string& value,
                              const char* usage) {
  // The tests below have no final else: a name that matches none of them is ignored without a
  // message. A new option therefore needs both an entry in a command's option table and a line
  // here.
  TConsoleOptions& options = settings.console;
  if (name == "output") options.output = value;
  // Values of --open add up and keep their order, since each answers one requester; a second
  // --output or --dump-dir replaces the first.
  if (name == "open") options.opens.push_back(value);
  if (name == "overwrite") options.overwrite = true;
  if (name == "overlap-check") options.overlapCheck = true;
  if (name == "no-overlap-check") options.overlapCheck = false;
  if (name == "json") options.json = true;
  if (name == "dump-dir") options.dumpDir = value;
  if (name == "quiet") options.quiet = true;
  if (name == "no-color") settings.noColor = true;
  if (name == "strict") settings.strict = true;
  // Two things are set: where the document goes, and that the toolkit has to record changes during
  // the run, as the document is written only afterwards.
  if (name == "changes") {
    settings.changes = value;
    options.recordChanges = true;
  }
  if (name == "help") {
    // The usage text comes from the caller, so the same code prints the help of a run or of a
    // check.
    std::fputs(usage, stdout);
    return 0;
  }
  if (name == "version") {
    std::printf("%s\n%s", ApplicationTitleText, LicenceNotice);
    return 0;
  }
  // nullopt means "go on reading"; a number, even 0, is a status to end with.
  return std::nullopt;
}

// Reads the command line into settings; a status to end with, or nullopt and
// the script.
std::optional<int> ReadRunCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::vector<TOption>& options, const char* usage,
                                      TRunSettings& settings, std::string& script) {
  // The result holds either a status to end with or the arguments that are not options. The lambda
  // passes settings and usage on to TakeOption, so settings may already be partly filled when a
  // status comes back.
  const auto read =
      ReadOptions(program, arguments, options, [&](const std::string& name, const std::string& value) {
        return TakeOption(settings, name, value, usage);
      });
  if (const int* status = std::get_if<int>(&read)) return *status;
  const auto& scripts = std::get<std::vector<std::string>>(read);
  // An empty name is refused too, as a shell passes one for "$SCRIPT" when that variable is not
  // set.
  if (scripts.size() != 1 || scripts[0].empty()) return UsageError(program, "expected one patch script");
  script = scripts[0];
  return std::nullopt;
}

// What the exit status is worked out from. RunOnConsole fills it by position, so the order of the
// fields must match its return line.
struct TRunOutcome {
  int errorRows = 0;
  int warningRows = 0;  // and advice
  int refusedWrites = 0;
  // Also true when no document was asked for, so that a run without --changes does not fail on it.
  bool changesWritten = true;
};

// The run of a script on the console, as the settings say, and the --changes
// document after it.
TRunOutcome RunOnConsole(TRunSettings& settings, const std::string& script) {
  TConsoleOptions& console = settings.console;
  // Standard output carries the document of "--changes -", the rows go to
  // standard error then.
  const bool document_out = settings.changes == ChangesToStandardOutput;
  std::FILE* const rows = document_out ? stderr : stdout;
  // JSON rows are never coloured. For the others UseColor is asked about the stream they really go
  // to, which is standard error with "--changes -".
  console.color = !console.json && UseColor(settings.noColor, rows);
  // Input and output are judged apart: in "velkorn-cli mymod.pat | less" questions can still be
  // answered on the terminal, but the rows are not live.
  console.interactive = StdinIsTerminal();
  // setvbuf has to come before output on the stream, hence its place ahead of the toolkit. On a
  // terminal the buffering is left alone, so that rows show up as they are written.
  console.liveRows = IsTerminal(rows);
  // Standard error writes every line at once; rows in bulk want a buffer.
  if (document_out && !console.liveRows) std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
  TConsoleToolkit toolkit(console, rows, stderr);
  // The outcome is taken from the toolkit's counters below, so the toolkit must outlive this call.
  RunProgram({script}, toolkit);
  // Comes after the run because the document is made from what the toolkit recorded. An empty path
  // short-circuits to true and writes nothing.
  const bool changes_written = settings.changes.empty() || WriteChangesDocument(settings.changes, toolkit);
  return {toolkit.ErrorRows(), toolkit.WarningRows(), toolkit.RefusedWrites(), changes_written};
}

// Refuses, before anything runs, a --changes path that the run would read or
// write or that would replace a file unasked; 0 when there is none.
int CheckChangesPath(const std::string& program, const TRunSettings& settings, const std::string& script) {
  if (settings.changes.empty()) return 0;
  const std::string refusal = ChangesRefusalBeforeRun(settings.changes, script, settings.console);
  // A refusal here gives status 2 with nothing run; a document that fails after the run gives 1
  // through changesWritten.
  if (refusal.empty()) return 0;
  std::fprintf(stderr, "%s: %s\n", program.c_str(), refusal.c_str());
  return 2;
}

}  // namespace

// Checks go from the command line to the dump folder, the script and the --changes path; the first
// that fails decides the status, and later ones are not reported.
int RunScript(const std::vector<std::string>& arguments) {
  const std::string program = "velkorn-cli";
  TRunSettings settings;
  std::string script;
  // Each entry is the long name, the short letter (0 for none) and whether a value follows. The
  // long names must be spelled as TakeOption compares them.
  const std::vector<TOption> options = {
      {"output", 'o', true},          {"open", 0, true},
      {"overwrite", 0, false},        {"overlap-check", 0, false},
      {"no-overlap-check", 0, false}, {"json", 0, false},
      {"dump-dir", 0, true},          {"quiet", 'q', false},
      {"no-color", 0, false},         {"changes", 0, true},
      {"help", 'h', false},           {"version", 0, false},
  };
  if (const auto status = ReadRunCommandLine(program, arguments, options, Usage, settings, script))
    return *status;
  // A --dump-dir that ends in a separator is made at the first dump, as
  // "-o out/" is at the first save.
  const std::string& dump_dir = settings.console.dumpDir;
  const std::filesystem::path dump_folder = FsPath(dump_dir);
  // "out/" has no file name and the parent "out", so it passes while "out" is missing. If "out" is
  // a regular file it exists, this is false and the option is refused below. Plain "out" has a
  // file name and must already be a directory.
  const bool made_at_first_dump = !dump_folder.has_filename() && !PathExists(Utf8(dump_folder.parent_path()));
  // An empty dump_dir means the option was not given, and there is nothing to check.
  if (!dump_dir.empty() && !IsDirectory(dump_dir) && !made_at_first_dump) {
    return UsageError(program, "--dump-dir " + Quoted(dump_dir) + " is not a directory");
  }
  if (const int status = CheckScriptArgument(program, script); status != 0) return status;
  if (const int status = CheckChangesPath(program, settings, script); status != 0) return status;
  const TRunOutcome outcome = RunOnConsole(settings, script);
  // The whole chain of || is the condition of the ?:. Warnings do not count: three warnings and no
  // error give 0, while one refused write without an error row gives 1.
  return outcome.errorRows > 0 || outcome.refusedWrites > 0 || !outcome.changesWritten ? 1 : 0;
}

// velkorn-cli check --strict mymod.pat
int RunCheck(const std::vector<std::string>& arguments) {
  // The subcommand is part of the name, so messages that start with it show which command refused.
  const std::string program = "velkorn-cli check";
  TRunSettings settings;
  std::string script;
  // There is no output, dump-dir or overlap option here, so those settings keep their defaults in
  // a check.
  const std::vector<TOption> options = {
      {"strict", 0, false}, {"open", 0, true},       {"json", 0, false},     {"quiet", 'q', false},
      {"changes", 0, true}, {"overwrite", 0, false}, {"no-color", 0, false}, {"help", 'h', false},
  };
  if (const auto status = ReadRunCommandLine(program, arguments, options, CheckUsage, settings, script))
    return *status;
  if (const int status = CheckScriptArgument(program, script); status != 0) return status;
  if (const int status = CheckChangesPath(program, settings, script); status != 0) return status;
  // No option sets this policy. It must be in place before RunOnConsole hands the settings to the
  // toolkit, or the check would run with the default policy for writes.
  settings.console.writes = TWritePolicy::Never;
  const TRunOutcome outcome = RunOnConsole(settings, script);
  // Two warnings and no error give 0, but 1 with --strict. Unlike RunScript, refused writes are
  // left out of the sum.
  const bool failed =
      outcome.errorRows > 0 || (settings.strict && outcome.warningRows > 0) || !outcome.changesWritten;
  return failed ? 1 : 0;
}

}  // namespace velkorn::cli
