// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/entry.h"

#include <memory>

#include "app/patcher.h"
#include "app/script_file.h"
#include "icons/icon_loaders.h"
#include "image/lzexe.h"

namespace velkorn {

const char* const DesktopUsageText =
    "Usage: velkorn [SCRIPT]\n"
    "\n"
    "Applies a CKPatch-style patch script to DOS game files and shows every\n"
    "warning, error and note in a message-log window. Without SCRIPT (or with\n"
    "more than one argument) the script is picked in an open requester. Every\n"
    "patched file is saved only where you choose in a save requester.\n"
    "\n"
    "In the window: F5 (or \"Run again\" in the context menu) runs the script\n"
    "anew, dropping a .pat file runs that script, Escape closes once it is done.\n"
    "\n"
    "A patcher.ini in the current directory is merged over the built-in\n"
    "catalogue. For build scripts and terminals, use velkorn-cli.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n";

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
