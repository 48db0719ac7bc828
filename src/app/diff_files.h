// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making a patch script from two files: the script that turns the original
// into the modified file when Velkorn runs it on the original. Files come in
// as bytes and the script goes out as text, so the console command, the
// browser page and the tests share this without a terminal or a process.
//
// Both files are read as a patch run reads them: an executable as its load
// image, LZEXE-packed ones unpacked first; anything else as a data file.
// The script starts with %EXT and %VERSION when the original is a release
// the catalogue knows, otherwise with %EXEFILE or %FILE and the original's
// name, and ends with %END.

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/ini_parser.h"
#include "image/image_diff.h"

namespace velkorn {

struct TDiffFile {
  std::string name;                 // the file's name, without its folder
  std::vector<std::uint8_t> bytes;  // the file as stored
};

struct TDiffRequest {
  TDiffFile original;
  TDiffFile modified;
  // Choose among the releases the original fits: this extension and this
  // version ("" for any). A choice that no release fits is an error.
  std::string ext;
  std::string version;
};

enum class TDiffStatus {
  Complete = 0,    // running the script on the original gives the modified file
  Incomplete = 1,  // some difference cannot be made by any command; see limitations
  Refused = 2,     // no script: see error
};

struct TDiffResult {
  TDiffStatus status = TDiffStatus::Complete;
  std::string script;
  // Each difference no command can make, as the script's comment names it.
  std::vector<std::string> limitations;
  // What the user should know beside the script (which release was chosen
  // among several, a name that %EXT will not find, files that do not differ).
  std::vector<std::string> notes;
  std::string error;       // why there is no script
  bool identical = false;  // the script patches nothing
  // What differs, counted as --changes counts a run's changes.
  std::vector<TChangedBytes> changes;
  std::int32_t insertedBytes = 0;
};

TDiffResult DiffFiles(const TDiffRequest& request, TIniParser& catalogue);

// Why a file of this many bytes is not compared, "" when it is: nothing is
// larger than the image a patch run opens.
std::string DiffFileSizeProblem(std::int64_t bytes);

// What the user is told beside the script, one line each, without the
// program's name: the notes, then each limitation.
std::vector<std::string> DiffMessages(const TDiffResult& result);

}  // namespace velkorn
