// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/patcher.h"
#include "image/binary.h"
#include "script/parser.h"
#include "script/token.h"
#include "stream/format.h"

namespace velkorn {

// %MAKEFILE "NEWFILE.DAT" 1024   -- a new data file of 1024 zero bytes
void TPatcher::MakeFileCommand() {
  warned_patch = true;
  FinishBinary(false);
  // CKPATCH mode ends here even when the file cannot be made.
  ClearRelease();

  const std::string name = parser->GetToken();
  const std::int32_t size = ParseNumber(parser->GetToken());
  const std::string line = std::to_string(parser->lineNumber);
  if (size > MaxImageBytes) {
    // Refused before anything is allocated: a script must not be able to
    // make a run take gigabytes of memory and disk.
    HandleIssue("ERROR: size value " + FormatHexDec(size) + " in %MAKEFILE instruction at line " + line +
                    " exceeds the limit of " + FormatHexDec(MaxImageBytes) + " bytes for a file",
                TSeverity::Error);
    return;
  }
  auto image = std::make_shared<TBinary>();
  if (!image->Init(size)) {
    // No file is current afterwards; later patch commands report that.
    HandleIssue(size < 0 ? "ERROR: illegal size value " + FormatHexDec(size) +
                               " in %MAKEFILE instruction at line " + line
                         : "ERROR: not enough memory for a file of " + FormatHexDec(size) +
                               " bytes in %MAKEFILE instruction at line " + line,
                TSeverity::Error);
    return;
  }
  BeginFile(std::move(image), name, WithoutQuotes(name));
  // A new file was read from nowhere; it is compared with its zero bytes.
  if (origin) origin->readFrom.clear();
}

}  // namespace velkorn
