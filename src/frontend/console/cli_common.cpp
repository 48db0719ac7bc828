// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/console/cli_common.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "app/script_file.h"
#include "frontend/console/console_platform.h"
#include "platform/filesystem.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {
// getopt_long's codes for options without a short letter.
constexpr int FirstLongOnly = 1000;
}  // namespace

// Translates the TOption table into getopt_long's two forms, the long array and the short string,
// and maps each returned code back to its entry. The handler is called as options are met, so
// those before a faulty one have already taken effect when the error is returned.
std::variant<std::vector<std::string>, int> ReadOptions(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::vector<TOption>& options,
                                                        const TOptionHandler& handle) {
  // getopt_long's code for an option: its letter, or a number past the letters.
  const auto code_of = [&options](std::size_t i) {
    // In a table whose second entry has no letter, that entry gets 1001, which no char value can
    // equal.
    return options[i].letter != 0 ? options[i].letter : FirstLongOnly + static_cast<int>(i);
  };
  std::vector<option> long_options;
  // The leading colon makes getopt_long return ':' for a missing value instead of '?'. With
  // "output" as 'o' taking a value and "help" as 'h', the string becomes ":o:h".
  std::string short_options = ":";
  for (std::size_t i = 0; i < options.size(); ++i) {
    const TOption& entry = options[i];
    long_options.push_back(
        {entry.name, entry.takesValue ? required_argument : no_argument, nullptr, code_of(i)});
    if (entry.letter != 0) {
      short_options += entry.letter;
      if (entry.takesValue) short_options += ':';
    }
  }
  // An all-zero entry marks the end of the array for getopt_long.
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders its argument vector, so it gets a private copy.
  std::vector<std::string> storage = {program};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into storage, which must not grow or be changed from here on.
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // Silences getopt's own messages; UsageError prints them instead.
  opterr = 0;
  optind = 0;  // full re-initialisation, in case of an earlier parse
  for (;;) {
    // Stays -1 for a short letter, which tells the message below how to spell the option.
    int long_index = -1;
    const int code = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), &long_index);
    if (code == -1) break;
    if (code == ':')
      return UsageError(program, std::string("option '") + argv[optind - 1] + "' needs a value");
    const TOption* entry = nullptr;
    for (std::size_t i = 0; i < options.size() && !entry; ++i) {
      if (code_of(i) == code) entry = &options[i];
    }
    if (!entry) {
      // optopt holds an unknown short letter and is 0 for an unknown long name, which is then
      // shown as it was typed.
      if (optopt != 0)
        return UsageError(program, std::string("unknown option '-") + static_cast<char>(optopt) + "'");
      return UsageError(program, std::string("unknown option '") + argv[optind - 1] + "'");
    }
    const std::string value = entry->takesValue ? optarg : "";
    // "--output=" gets here: a value is present, but empty.
    if (entry->takesValue && value.empty()) {
      const std::string name =
          long_index >= 0 ? std::string("--") + entry->name : std::string("-") + entry->letter;
      return UsageError(program, "option '" + name + "' needs a value, not an empty one");
    }
    // A status ends the parse at once, so "--help" wins over a mistake that follows it.
    if (const std::optional<int> status = handle(entry->name, value)) return *status;
  }
  // The operands have been moved behind the options; the end leaves out the closing null pointer.
  return std::vector<std::string>(argv.begin() + optind, argv.end() - 1);
}

int UsageError(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(), message.c_str(),
               program.c_str());
  return 2;
}

bool UseColor(bool no_color_option) {
  const char* no_color = std::getenv("NO_COLOR");
  return !no_color_option && (no_color == nullptr || *no_color == '\0') && StdoutShowsColor();
}

int CheckScriptArgument(const std::string& program, const std::string& script) {
  if (const std::string why = UnreadableReason(script); !why.empty()) {
    std::fprintf(stderr, "%s: cannot read patch script %s: %s\n", program.c_str(), Quoted(script).c_str(),
                 why.c_str());
    return 2;
  }
  if (const std::string why = NotScriptText(script); !why.empty()) {
    std::fprintf(stderr, "%s: %s %s\n", program.c_str(), Quoted(script).c_str(), why.c_str());
    return 2;
  }
  return 0;
}

}  // namespace velkorn::cli
