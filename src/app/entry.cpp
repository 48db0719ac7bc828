#include "app/entry.h"

#include <memory>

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

namespace {

void RunOnce(TToolkit& toolkit, TPatcher& patcher, const std::string& path) {
  patcher.scriptPath = path;
  toolkit.RunStarted(path);
  // A script that cannot be run says why in the log, rather than leaving an
  // empty log that reads as a run without complaints.
  if (const std::string refusal = ScriptRefusal(path); !refusal.empty()) {
    patcher.HandleIssue(refusal, TSeverity::Error);
  } else {
    patcher.ParsePatchFile(path);
  }
  patcher.ShowLoop();
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, TToolkit& toolkit) {
  StartUp();
  std::string path = arguments.size() == 1 ? arguments[0] : std::string();
  if (path.empty()) {
    path = toolkit.RequestFile({TRequestKind::OpenScript, "Open patch script file...", "", "", ""});
  }
  if (path.empty()) return 0;
  auto patcher = std::make_unique<TPatcher>(toolkit);
  // Run again and a dropped script run in the same window, each on a
  // patcher of its own, so nothing of one run's state reaches the next.
  for (;;) {
    RunOnce(toolkit, *patcher, path);
    path = patcher->NextScript();
    if (path.empty()) return 0;
    patcher = std::make_unique<TPatcher>(toolkit, *patcher);
  }
}

}  // namespace velkorn
