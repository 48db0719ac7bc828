// SPDX-License-Identifier: GPL-3.0-or-later
// Resource location commands: a resource table of the identified release is
// overwritten with a data file's contents, or the name of a data file that
// the game opens is replaced. Where each lies and how much room it has comes
// from the release's catalogue section, so scripts give no offsets.

#include <algorithm>
#include <limits>
#include <string>

#include "app/patcher.h"
#include "catalogue/ini_parser.h"
#include "image/binary.h"
#include "script/parser.h"
#include "script/token.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// Bytes of an object file before its map header table starts.
constexpr std::int32_t ObjectHeaderBytes = 122;

// Where a table command writes and how many bytes it may take.
struct TTablePlace {
  std::int32_t offset = -1;
  std::int32_t size = 0;
  std::int32_t altSize = -1;
  std::int32_t seek = 0;
  std::int32_t length = -1;  // -1: the rest of the data file
};

TTablePlace LookUpTable(TIniParser& ini, const std::string& section, const std::string& name) {
  TTablePlace place;
  if (name == "CKMHEAD.OBJ") {
    // An object file carrying a map header: the table follows the object
    // header and must be exactly as long as the executable's table.
    place.offset = ini.GetInt(section, "maphead.offset", -1);
    place.size = ini.GetInt(section, "maphead.maxsize", 0);
    place.seek = ObjectHeaderBytes;
    place.length = place.size;
  } else if (name == "WHOLEMAPHEAD") {
    // The map header table and the tile information table behind it.
    place.offset = ini.GetInt(section, "maphead.offset", -1);
    // Summed wide and held to the 32-bit range: a catalogue may hold any value.
    place.size = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{ini.GetInt(section, "maphead.maxsize", 0)} + ini.GetInt(section, "tileinfo.maxsize", 0),
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  } else {
    const std::string key = ToLower(name);
    place.offset = ini.GetInt(section, key + ".offset", -1);
    place.size = ini.GetInt(section, key + ".maxsize", 0);
    place.altSize = ini.GetInt(section, key + ".altsize", -1);
  }
  return place;
}

}  // namespace

// The refusals that the resource and level commands share. CKPATCH mode can
// outlive the file it was entered for (finishing a file keeps the release
// section, so a file command whose requester was cancelled leaves the mode on
// with no image), so a missing file gets a row of its own naming the cause
// rather than every byte being skipped without a word.
bool TPatcher::CheckCkpatchCommand(const std::string& command) {
  const std::string line = std::to_string(parser->lineNumber);
  if (inisection.empty()) {
    HandleIssue("ERROR: encountered " + command + " instruction while not in CKPATCH mode at line " + line,
                TSeverity::Error);
    return false;
  }
  if (!binary) {
    HandleIssue("ERROR: encountered " + command + " instruction at line " + line + " while no file is open",
                TSeverity::Error);
    return false;
  }
  return true;
}

bool TPatcher::ReadResourceArgument(const std::string& command) {
  token = parser->GetToken();
  return !badversion && CheckCkpatchCommand(command);
}

// %EGAHEAD EGAHEAD.CK4      -- the table is replaced by the file's contents
// %CKMHEAD.OBJ CKMHEAD.OBJ  -- map header taken from an object file
int TPatcher::HandleResourcePatch(const std::string& name) {
  TPatchInfo patch;
  patch.firstline = parser->lineNumber;
  if (!ReadResourceArgument("%" + name)) return 0;

  const TTablePlace place = LookUpTable(*ini, inisection, name);
  if (place.offset == -1 || place.size < 0) {
    HandleIssue("ERROR: patching " + name + " is not supported for current executable", TSeverity::Error);
    return 0;
  }
  patch.firstoff = place.offset;
  io_position = place.offset;
  PatchFile(WithoutQuotes(token), name, parser->lineNumber, place.seek, place.length, place.size,
            place.altSize);
  patch.lastoff = StepOffset(io_position, -1);
  patch.lastline = parser->lineNumber;
  AddPatch(patch);
  return 0;
}

// %EGAGRAPH EGAGRAPH.MOD    -- the game opens EGAGRAPH.MOD instead
// %GAMEMAPS "MAPS 2.CK4"    -- quotes allow blanks; they are not written
int TPatcher::HandleFilenamePatch(const std::string& name) {
  TPatchInfo patch;
  patch.firstline = parser->lineNumber;
  if (!ReadResourceArgument("%" + name)) return 0;
  const std::string line = std::to_string(parser->lineNumber);

  const std::string key = ToLower(name);
  const std::int32_t offset = ini->GetInt(inisection, key + ".offset", -1);
  if (offset == -1) {
    HandleIssue("ERROR: patching " + name + " is not supported for current executable", TSeverity::Error);
    return 0;
  }
  patch.firstoff = offset;
  io_position = offset;
  const std::string file_name = WithoutQuotes(token);
  if (file_name.empty()) {
    // Only the end of the script or "" gives an empty name; the game could
    // no longer open its data file, so nothing is written.
    HandleIssue(
        "ERROR: missing file name in %" + name + " instruction at line " + line + ". String is NOT patched!",
        TSeverity::Error);
    return 0;
  }
  const auto length = static_cast<std::int32_t>(file_name.size());
  const std::int32_t space = ini->GetInt(inisection, key + ".maxsize", 0);
  if (length >= space) {
    HandleIssue("ERROR: %" + name + " file name length exceeds available space (" +
                    std::to_string(std::int64_t{length} + 1 - space) + " byte(s) too long) at line " + line +
                    ". String is NOT patched!",
                TSeverity::Error);
    return 0;
  }
  // Bytes of the old name behind the new terminating zero keep their values.
  token = "\"" + file_name + "\"";
  PatchString();
  token = "$00";
  PatchNumber();
  patch.lastline = parser->lineNumber;
  patch.lastoff = StepOffset(io_position, -1);
  AddPatch(patch);
  return 0;
}

}  // namespace velkorn
