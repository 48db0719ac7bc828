// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/cli_play_fixture.h"

#include <sys/stat.h>

#include <filesystem>

namespace velkorn::test {

// Sets up play runs whose effects can be read back afterwards. WriteRecorder makes the program
// that stands in for the emulator, and Play builds the run whose RECORD_DIR tells that program
// where to leave its files. The recorder copies the folder it sees because play may remove it
// before the test looks.
std::string WriteRecorder(const TTempDir& dir) {
  const std::string path = dir.Write("record.sh",
                                     "#!/bin/sh\n"
                                     "printf '%s\\n' \"$@\" > \"$RECORD_DIR/ARGS\"\n"
                                     "pwd >> \"$RECORD_DIR/ARGS\"\n"
                                     "cp DEMO.EXE \"$RECORD_DIR/SEEN\" 2>/dev/null\n"
                                     "cp -R . \"$RECORD_DIR/MOUNTED\"\n"
                                     "exit 0\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TCliRun Play(const TTempDir& dir, std::vector<std::string> arguments) {
  TCliRun run;
  run.arguments = {"play"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.directory = dir.Path();
  // The copy goes to the temporary folder: TMPDIR names it on POSIX, TMP on Windows.
  run.environment = {{"RECORD_DIR", dir.Path()},
                     {"TMPDIR", dir.File("tmp")},
                     {"TMP", dir.File("tmp")},
                     {"TEMP", dir.File("tmp")}};
  // The folder must exist before the run, and tests later check that it is empty again.
  std::filesystem::create_directories(dir.File("tmp"));
  return run;
}

// Text after the last line feed is dropped: "a\nb" gives only "a".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace velkorn::test
