// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The list box of the message log: a list view over TLogModel with uniform
// rows, several-row selection, Ctrl+C and a context menu with "Copy" and
// "Save log as...".

#include <QListView>

#include <functional>
#include <string>

#include "frontend/qt/log_model.h"
#include "platform/atomic_write.h"
#include "platform/toolkit.h"

class QMenu;

namespace velkorn::gui {

class TLogView final : public QListView {
  Q_OBJECT

 public:
  // How the view asks for a path and reports a failed save; the toolkit
  // passes its own requester and notice box.
  using TRequestFile = std::function<std::string(const TFileRequest&)>;
  using TNotify = std::function<void(const std::string&)>;

  TLogView(QWidget* parent, TRequestFile request_file, TNotify notify);

  // "Run again" in the context menu calls this.
  void SetRunAgain(std::function<void()> run_again) { runAgain = std::move(run_again); }
  // The folder "Save log as..." starts in: the script's.
  void SetLogFolder(const std::string& folder) { logFolder = folder; }
  // Removes every row; the list follows the newest row again.
  void Clear();
  // True while the list keeps the newest row in view: until the user
  // scrolls away from the bottom, and again once they scroll back.
  bool FollowsNewestRow() const { return following; }

  TLogModel& Model() { return *logModel; }

  // The selected rows in row order, their texts as reported, one line each.
  QString SelectedText() const;
  void CopySelection();
  // Asks for a path (the requester asks before replacing a file) and writes
  // every row, each ending in a line feed, replacing the file only when all
  // of it was written.
  void SaveLog();
  // The rows to the path, atomically; false when it could not be written.
  TWriteResult WriteLog(const std::string& path) const;
  // The context menu as it is shown; the caller owns it.
  QMenu* CreateContextMenu();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TLogModel* logModel = nullptr;
  TRequestFile requestFile;
  TNotify notify;
  std::function<void()> runAgain;
  std::string logFolder;
  bool following = true;
};

}  // namespace velkorn::gui
