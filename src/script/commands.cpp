// SPDX-License-Identifier: GPL-3.0-or-later
#include "script/commands.h"

#include <string_view>
#include <unordered_map>

namespace velkorn {

// The match is exact, so a word in small letters or with text attached comes back as Unknown.
// Several words can share one command and are told apart by the argument: "%EGADICT" and
// "%MAPHEAD" both give ResourceTable, with "EGADICT" and "MAPHEAD".
TCommandWord LookUpCommand(std::string_view word) {
  using enum TCommand;
  // Built once, on the first call. Keys and arguments are views of string literals, so a returned
  // argument stays valid after `word` is gone; a key or argument made from a temporary string
  // would dangle.
  static const std::unordered_map<std::string_view, TCommandWord> words = {
      {"%END", {End, ""}},
      {"%ABORT", {Abort, ""}},
      {"%FILE", {File, ""}},
      {"%EXEFILE", {ExeFile, ""}},
      {"%MAKEFILE", {MakeFile, ""}},
      {"%NOMSG", {NoMsg, ""}},
      {"%NEWPARAS", {NewParas, ""}},
      {"%PATCH", {Patch, ""}},
      {"%PATCHFILE", {PatchFile, ""}},
      {"%EXT", {Ext, ""}},
      {"%VERSION", {Version, ""}},
      {"%EGADICT", {ResourceTable, "EGADICT"}},
      {"%AUDIOHED", {ResourceTable, "AUDIOHED"}},
      {"%AUDIODCT", {ResourceTable, "AUDIODCT"}},
      {"%MAPHEAD", {ResourceTable, "MAPHEAD"}},
      {"%TILEINFO", {ResourceTable, "TILEINFO"}},
      {"%MAPDICT", {ResourceTable, "MAPDICT"}},
      {"%CKMHEAD.OBJ", {ResourceTable, "CKMHEAD.OBJ"}},
      {"%WHOLEMAPHEAD", {ResourceTable, "WHOLEMAPHEAD"}},
      {"%GAMEMAPS", {FileName, "GAMEMAPS"}},
      {"%EGAGRAPH", {FileName, "EGAGRAPH"}},
      {"%AUDIO", {FileName, "AUDIO"}},
      {"%EGALATCH", {FileName, "EGALATCH"}},
      {"%EGASPRIT", {FileName, "EGASPRIT"}},
      {"%EGAHEAD", {EgaHead, "EGAHEAD"}},
      {"%LEVEL.NAME", {LevelText, "NAME"}},
      {"%LEVEL.ENTRY", {LevelText, "ENTRY"}},
      {"%LEVEL.HINT", {LevelHint, "HINT"}},
      {"%DUMPBASE", {DumpBase, ""}},
      {"%DUMP", {Dump, ""}},
  };
  const auto found = words.find(word);
  // A miss relies on the default of TCommandWord::command being Unknown.
  return found == words.end() ? TCommandWord{} : found->second;
}

}  // namespace velkorn
