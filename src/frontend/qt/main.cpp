// SPDX-License-Identifier: GPL-3.0-or-later
// velkorn: the desktop program. One argument, the patch script; without it
// the script is picked in a requester.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/licence.h"
#include "frontend/qt/qt_toolkit.h"

int main(int argc, char** argv) {
  // Before the QApplication, so these work without a display.
  if (argc == 2) {
    const std::string option = argv[1];
    if (option == "-h" || option == "--help") {
      std::fputs(velkorn::DesktopUsageText, stdout);
      return 0;
    }
    if (option == "--version") {
      velkorn::StartUp();
      std::printf("%s\n%s", velkorn::ApplicationTitle().c_str(), velkorn::LicenceNotice);
      return 0;
    }
  }
#if defined(__unix__) && !defined(__APPLE__)
  // Without a display Qt would abort with a core dump; say what to do instead.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fputs("velkorn: no display to show the window on; velkorn-cli runs scripts in a terminal\n", stderr);
    return 2;
  }
#endif
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  // The icon theme's copy when Velkorn is installed, the built-in one otherwise;
  // the desktop file name lets Wayland compositors match the window to it.
  QIcon builtin;
  for (const char* size : {"16x16", "32x32", "48x48", "256x256"}) {
    builtin.addFile(QString(":/icons/%1/apps/velkorn.png").arg(size));
  }
  QApplication::setWindowIcon(QIcon::fromTheme("velkorn", builtin));
  QApplication::setDesktopFileName("velkorn");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  velkorn::gui::TQtToolkit toolkit;
  return velkorn::RunProgram(arguments, toolkit);
}
