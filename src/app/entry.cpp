#include "app/entry.h"

#include "app/patcher.h"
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
    path = toolkit.RequestFile({TRequestKind::OpenScript, "Open patch script file...", "", ""});
  }
  if (path.empty()) return 0;
  TPatcher patcher(toolkit);
  patcher.ParsePatchFile(path);
  patcher.ShowLoop();
  return 0;
}

}  // namespace velkorn
