// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "frontend/console/commands.h"

namespace velkorn::cli {

namespace {

// Prints the merged catalogue as patcher.ini text on standard output. Arguments are dealt with
// first, so the catalogue is loaded only when there are none; messages about failures go to
// standard error, which keeps them out of a redirected file.
constexpr const char* Usage =
    "Usage: velkorn-cli catalogue\n"
    "\n"
    "Prints the catalogue that patch scripts run with: the built-in one, with a\n"
    "patcher.ini in the current directory merged over it (that file may add games\n"
    "and releases or replace single values). The text is in the form patcher.ini\n"
    "is read in: [SECTION] lines, then \"key = value\" lines, sections and keys in\n"
    "sorted order, CR LF line ends. Redirect it into patcher.ini to start your own:\n"
    "\n"
    "  velkorn-cli catalogue > patcher.ini\n"
    "\n"
    "An extension section (such as [CK4]) names the executable's file pattern and\n"
    "its known releases; a release section (such as [CK4::1.4]) gives the load\n"
    "image size that identifies it (exesize) and where its resource tables and\n"
    "level texts lie. Offsets count from the first byte after the MZ header.\n"
    "Comments of the built-in file are not part of the output.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status:\n"
    "  0  the catalogue was printed\n"
    "  2  bad arguments, or the output could not be written\n";

}  // namespace

// velkorn-cli catalogue > patcher.ini
int RunCatalogue(const std::vector<std::string>& arguments) {
  // The whole list is searched for help before anything is refused, so "catalogue foo --help"
  // shows the help and returns 0.
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    }
  }
  // Only the first argument is named, however many there are.
  if (!arguments.empty()) {
    std::fprintf(stderr, "velkorn-cli catalogue: unexpected argument %s\n%s", arguments.front().c_str(),
                 Usage);
    return 2;
  }
  // The catalogue exactly as a patch run loads it.
  const std::string text = LoadCatalogue()->FormatIniText();
  // fwrite may do no more than fill the buffer; a full disk can show up only at fflush, so both
  // have to succeed before 0 is returned.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "velkorn-cli catalogue: cannot write the output\n");
    return 2;
  }
  return 0;
}

}  // namespace velkorn::cli
