#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/licence.h"
#include "app/patcher.h"
#include "frontend/console/commands.h"
#include "frontend/console/console_platform.h"
#include "frontend/console/console_toolkit.h"
#include "frontend/console/terminal_prompt.h"
#include "platform/filesystem.h"

namespace velkorn::cli {

namespace {

constexpr const char* Usage =
    "Usage: velkorn-cli [options] SCRIPT\n"
    "       velkorn-cli unlzexe [--overwrite] IN OUT\n"
    "       velkorn-cli identify FILE...\n"
    "       velkorn-cli catalogue\n"
    "\n"
    "Runs the patch script SCRIPT and prints its message log, one row per line:\n"
    "\"warning: \", \"error: \" or \"note: \" in front of the row, two spaces for plain\n"
    "rows, four for the messages a file raised (under their \"Binary reports\" row).\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH       answer the save requesters of finished files: an\n"
    "                          existing directory keeps the file's own name, any\n"
    "                          other path is used as it is\n"
    "      --dump-dir DIR      answer %DUMP's requester: the dump goes into DIR under\n"
    "                          the last part of the name the script gives\n"
    "      --open PATH         answer the next open-file requester (repeatable, used\n"
    "                          in order)\n"
    "      --overwrite         allow replacing an existing file\n"
    "      --no-overlap-check  answer Cancel to \"Check for patches that get\n"
    "                          overwritten by other patches?\" (OK otherwise)\n"
    "      --json              one JSON object per row: {\"severity\": N, \"text\": \"...\"}\n"
    "                          with N -1 plain, 0 warning, 1 error, 2 note, 3 a file's\n"
    "                          own message\n"
    "  -q, --quiet             print warnings and errors only (with the messages\n"
    "                          under a \"Binary reports\" row)\n"
    "      --no-color          no colour (colour is used only when standard output\n"
    "                          is a terminal and NO_COLOR is not set)\n"
    "  -h, --help              show this help and exit\n"
    "      --version           print the program's name and version and exit\n"
    "  --                      end of the options: the next argument is the script\n"
    "\n"
    "Requesters: when standard input is a terminal, a requester that no option\n"
    "answers is asked on the terminal with its own prompt and path; Enter takes the\n"
    "path shown, an empty line or Ctrl-D cancels. Yes/no questions take y or n;\n"
    "Enter takes the capital letter. Without a terminal nothing waits: such a\n"
    "requester counts as cancelled, so a file is saved only where -o says and a\n"
    "%DUMP is written only with --dump-dir. An existing file is replaced only with\n"
    "--overwrite (or a yes on the terminal), and never one that -o or --dump-dir\n"
    "wrote earlier in the same run.\n"
    "\n"
    "Exit status:\n"
    "  0  the run reported no error row\n"
    "  1  the run reported an error row (a file not saved counts), or a file that\n"
    "     -o or --dump-dir asked for was refused\n"
    "  2  a usage error, or a script that cannot be read\n"
    "The subcommands unlzexe, identify and catalogue have statuses of their own.\n"
    "A script named like a subcommand is run as ./NAME or after --.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "velkorn-cli: %s\nTry 'velkorn-cli --help' for more information.\n", message.c_str());
  return 2;
}

bool UseColor(bool no_color_option) {
  const char* no_color = std::getenv("NO_COLOR");
  return !no_color_option && (no_color == nullptr || *no_color == '\0') && StdoutShowsColor();
}

enum TLongOnly : int {
  OptOpen = 1000,
  OptOverwrite,
  OptNoOverlapCheck,
  OptJson,
  OptDumpDir,
  OptNoColor,
  OptVersion,
};

}  // namespace

int RunScript(const std::vector<std::string>& arguments) {
  static const option LongOptions[] = {
      {"output", required_argument, nullptr, 'o'},
      {"open", required_argument, nullptr, OptOpen},
      {"overwrite", no_argument, nullptr, OptOverwrite},
      {"no-overlap-check", no_argument, nullptr, OptNoOverlapCheck},
      {"json", no_argument, nullptr, OptJson},
      {"dump-dir", required_argument, nullptr, OptDumpDir},
      {"quiet", no_argument, nullptr, 'q'},
      {"no-color", no_argument, nullptr, OptNoColor},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, OptVersion},
      {nullptr, 0, nullptr, 0},
  };
  // getopt_long reorders its argument vector, so it gets a private copy.
  std::vector<std::string> storage = {"velkorn-cli"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  TConsoleOptions options;
  bool no_color = false;
  opterr = 0;
  optind = 0;  // full re-initialisation, in case of an earlier parse
  for (;;) {
    int long_index = -1;
    const int option = getopt_long(argc, argv.data(), ":o:qh", LongOptions, &long_index);
    if (option == -1) break;
    if ((option == 'o' || option == OptDumpDir || option == OptOpen) && *optarg == '\0') {
      const std::string name = long_index >= 0 ? std::string("--") + LongOptions[long_index].name : "-o";
      return UsageError("option '" + name + "' needs a value, not an empty one");
    }
    switch (option) {
      case 'o': options.output = optarg; break;
      case OptOpen: options.opens.emplace_back(optarg); break;
      case OptOverwrite: options.overwrite = true; break;
      case OptNoOverlapCheck: options.overlapCheck = false; break;
      case OptJson: options.json = true; break;
      case OptDumpDir: options.dumpDir = optarg; break;
      case 'q': options.quiet = true; break;
      case OptNoColor: no_color = true; break;
      case 'h': std::fputs(Usage, stdout); return 0;
      case OptVersion: std::printf("%s\n%s", ApplicationTitleText, LicenceNotice); return 0;
      case ':': return UsageError(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        if (optopt != 0) return UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        return UsageError(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  const std::vector<std::string> scripts(argv.begin() + optind, argv.end() - 1);
  if (scripts.size() != 1 || scripts[0].empty()) return UsageError("expected one patch script");
  const std::string& script = scripts[0];
  if (!options.dumpDir.empty() && !IsDirectory(options.dumpDir)) {
    return UsageError("--dump-dir \"" + options.dumpDir + "\" is not a directory");
  }
  if (const std::string why = UnreadableReason(script); !why.empty()) {
    std::fprintf(stderr, "velkorn-cli: cannot read patch script \"%s\": %s\n", script.c_str(), why.c_str());
    return 2;
  }
  options.color = !options.json && UseColor(no_color);
  options.interactive = StdinIsTerminal();
  TConsoleToolkit toolkit(options, stdout, stderr);
  RunProgram({script}, toolkit);
  return toolkit.ErrorRows() > 0 || toolkit.RefusedWrites() > 0 ? 1 : 0;
}

}  // namespace velkorn::cli
