#include "app/entry.h"

#include "app/patcher.h"
#include "app/script_file.h"
#include "icons/icon_loaders.h"
#include "image/lzexe.h"

namespace velkorn {

void StartUp() {
  InitLzexeTables();
  RegisterIconLoaders();
  SetApplicationTitle(ApplicationTitleText);
}

int RunProgram(const std::vector<std::string>& arguments, TToolkit& toolkit) {
  StartUp();
  std::string path = arguments.size() == 1 ? arguments[0] : std::string();
  if (path.empty()) {
    path = toolkit.RequestFile({TRequestKind::OpenScript, "Open patch script file...", "", "", ""});
  }
  if (path.empty()) return 0;
  TPatcher patcher(toolkit);
  // A script that cannot be run says why in the log, rather than leaving an
  // empty log that reads as a run without complaints.
  if (const std::string refusal = ScriptRefusal(path); !refusal.empty()) {
    patcher.HandleIssue(refusal, TSeverity::Error);
  } else {
    patcher.ParsePatchFile(path);
  }
  patcher.ShowLoop();
  return 0;
}

}  // namespace velkorn
