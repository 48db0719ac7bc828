// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The top-level window: a client area that holds the gadgets at fixed
// positions with edge anchoring, and a status bar below it. Closing the
// window (close box, Alt+F4) does not close it; it is reported instead, and
// the patcher decides.

#include <QWidget>

#include <vector>

#include "platform/toolkit.h"

class QLabel;
class QMimeData;
class QStatusBar;

namespace velkorn::gui {

// Keeps each anchored child's distance to the anchored edges when resized.
class TClientArea final : public QWidget {
  Q_OBJECT

 public:
  explicit TClientArea(QWidget* parent);
  // Records the gadget's current distances to the edges; anchors is a
  // combination of TAnchor values.
  void Anchor(QWidget* gadget, unsigned anchors);
  // Places the anchored gadgets for the current size.
  void Arrange();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TAnchored : TAnchoring {
    QWidget* gadget = nullptr;
  };
  std::vector<TAnchored> anchored;
};

// The patch script among dropped data: exactly one local file named *.pat
// (any letter case); "" otherwise.
QString DroppedScript(const QMimeData* data);

class TLogWindow final : public QWidget {
  Q_OBJECT

 public:
  // A window whose client area (the part above the status bar) has the size.
  TLogWindow(const QString& title, int client_width, int client_height);

  TClientArea* Client() const { return client; }
  QString StatusText() const;
  void SetStatusText(const QString& text);
  // Resizes the window so that its client area gets the size.
  void ResizeClientArea(int client_width, int client_height);
  // Centres the window on its screen's available area.
  void Centre();

 signals:
  void CloseRequested();
  void Resized();
  // A patch script (one local .pat file) was dropped on the window.
  void ScriptDropped(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();
  int StatusBarHeight() const;

  TClientArea* client = nullptr;
  QStatusBar* statusBar = nullptr;
  QLabel* statusLabel = nullptr;
};

}  // namespace velkorn::gui
