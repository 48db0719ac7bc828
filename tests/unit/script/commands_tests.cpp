// SPDX-License-Identifier: GPL-3.0-or-later
#include "script/commands.h"

#include <gtest/gtest.h>

namespace velkorn::test {
namespace {

// A word must match in full, with its percent sign and in capitals, so %PATCH and %PATCHFILE stay
// apart, as do %AUDIO and %AUDIOHED. Where a word also names something, the argument is the part
// after the percent sign, or after the dot for the level texts: "%LEVEL.HINT" gives "HINT".
// Unknown words give an empty argument.
TEST(LookUpCommand, CommandWordsAndWhatTheyName) {
  struct TCase {
    const char* word;
    TCommand command;
    const char* argument;
  };
  const TCase cases[] = {
      {"%END", TCommand::End, ""},
      {"%PATCH", TCommand::Patch, ""},
      {"%PATCHFILE", TCommand::PatchFile, ""},
      {"%DUMP", TCommand::Dump, ""},
      {"%DUMPBASE", TCommand::DumpBase, ""},
      {"%CKMHEAD.OBJ", TCommand::ResourceTable, "CKMHEAD.OBJ"},
      {"%AUDIO", TCommand::FileName, "AUDIO"},
      {"%AUDIOHED", TCommand::ResourceTable, "AUDIOHED"},
      {"%EGAHEAD", TCommand::EgaHead, "EGAHEAD"},
      {"%LEVEL.ENTRY", TCommand::LevelText, "ENTRY"},
      {"%LEVEL.HINT", TCommand::LevelHint, "HINT"},
      // The dispatcher writes a word in capitals before it looks it up.
      {"%end", TCommand::Unknown, ""},
      {"%ENDX", TCommand::Unknown, ""},
      {"END", TCommand::Unknown, ""},
      {"%", TCommand::Unknown, ""},
      {"", TCommand::Unknown, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.word);
    const TCommandWord found = LookUpCommand(c.word);
    EXPECT_EQ(found.command, c.command);
    EXPECT_EQ(found.argument, c.argument);
  }
}

}  // namespace
}  // namespace velkorn::test
