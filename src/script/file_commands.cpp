/*
 * Apart from AbandonBinary, which empties `binary`, the handlers here take no action: they read no
 * arguments from the script, and those with a result return 0 or false.
 */
#include "app/patcher.h"

// TODO: %FILE, %EXEFILE, %PATCHFILE, %NEWPARAS, %DUMPBASE, %DUMP.

namespace velkorn {

int TPatcher::PatchFile(const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t) {
  return 0;
}
int TPatcher::FileCommand(bool) { return 0; }
bool TPatcher::CheckFileOpen(const std::string&, bool) { return false; }
void TPatcher::PatchFileCommand() {}
void TPatcher::NewParasCommand() {}
void TPatcher::DumpBaseCommand() {}
void TPatcher::DumpCommand() {}
void TPatcher::AbandonBinary() { binary.reset(); }

}  // namespace velkorn
