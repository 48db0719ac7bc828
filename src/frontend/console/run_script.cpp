#include <cstdio>
#include <string>
#include <vector>

#include "app/entry.h"
#include "frontend/console/commands.h"
#include "frontend/console/console_toolkit.h"
#include "platform/filesystem.h"

namespace velkorn::cli {

namespace {

constexpr const char* Usage =
    "Usage: velkorn-cli [options] SCRIPT\n"
    "       velkorn-cli unlzexe IN OUT\n"
    "       velkorn-cli identify FILE...\n"
    "       velkorn-cli catalogue\n"
    "\n"
    "Runs a patch script and prints the message log, one row per line.\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH     answer save requesters: an existing directory keeps the\n"
    "                        file's own name, any other path is used as it is\n"
    "      --open PATH       answer the next open-file requester (repeatable, in order)\n"
    "      --overwrite       allow replacing an existing file\n"
    "      --no-overlap-check  answer Cancel to the overlap-check question\n"
    "      --json            one JSON object per row: {\"severity\": N, \"text\": \"...\"}\n"
    "  -h, --help            show this help\n"
    "\n"
    "A requester that no option answers counts as cancelled.\n";

}  // namespace

int RunScript(const std::vector<std::string>& arguments) {
  TConsoleOptions options;
  std::vector<std::string> scripts;
  bool options_done = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) {
        std::fprintf(stderr, "velkorn-cli: %s needs a value\n%s", argument.c_str(), Usage);
        return false;
      }
      into = arguments[++i];
      return true;
    };
    if (options_done || argument.empty() || argument[0] != '-' || argument == "-") {
      scripts.push_back(argument);
    } else if (argument == "--") {
      options_done = true;
    } else if (argument == "-h" || argument == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "-o" || argument == "--output") {
      if (!value(options.output)) return 2;
    } else if (argument == "--open") {
      std::string path;
      if (!value(path)) return 2;
      options.opens.push_back(path);
    } else if (argument == "--overwrite") {
      options.overwrite = true;
    } else if (argument == "--no-overlap-check") {
      options.overlapCheck = false;
    } else {
      std::fprintf(stderr, "velkorn-cli: unknown option %s\n%s", argument.c_str(), Usage);
      return 2;
    }
  }
  if (scripts.size() != 1 || scripts[0].empty()) {
    std::fprintf(stderr, "velkorn-cli: expected one patch script\n%s", Usage);
    return 2;
  }
  if (!IsFile(scripts[0])) {
    std::fprintf(stderr, "velkorn-cli: cannot read patch script \"%s\"\n", scripts[0].c_str());
    return 2;
  }
  TConsoleToolkit toolkit(options, stdout, stderr);
  RunProgram(scripts, toolkit);
  return toolkit.ErrorRows() > 0 ? 1 : 0;
}

}  // namespace velkorn::cli
