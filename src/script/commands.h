// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command words of the script language. The dispatcher reads a word,
// looks it up here and carries the command out; each command reads its own
// arguments from the tokenizer.

#include <string_view>

namespace velkorn {

enum class TCommand {
  Unknown,        // no command word: reported, and skipped up to the next one
  End,            // %END
  Abort,          // %ABORT
  File,           // %FILE
  ExeFile,        // %EXEFILE
  MakeFile,       // %MAKEFILE
  NoMsg,          // %NOMSG
  NewParas,       // %NEWPARAS
  Patch,          // %PATCH
  PatchFile,      // %PATCHFILE
  Ext,            // %EXT
  Version,        // %VERSION
  ResourceTable,  // %EGADICT and the like: a table of the release replaced by a file
  FileName,       // %GAMEMAPS and the like: the name of a data file the game opens
  EgaHead,        // %EGAHEAD: a table, or a file name where the release says so
  LevelText,      // %LEVEL.NAME, %LEVEL.ENTRY
  LevelHint,      // %LEVEL.HINT: one text, or a line per hint line where the release says so
  DumpBase,       // %DUMPBASE
  Dump,           // %DUMP
};

struct TCommandWord {
  TCommand command = TCommand::Unknown;
  // What a resource or level text command names: "EGADICT", "NAME".
  std::string_view argument;
};

// The command of a word written in capitals; Unknown for any other word.
TCommandWord LookUpCommand(std::string_view word);

}  // namespace velkorn
