// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qt/log_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

#include "platform/toolkit.h"

namespace velkorn::gui {

// Lays out a window by hand, without Qt layouts, and turns what the user does to it into signals.
// The window splits itself into a client area and a status bar; the client area then repositions
// its gadgets from the edge distances recorded by Anchor. Each resize runs through LayOut and
// Arrange before Resized is emitted. Close requests and dropped scripts are only reported, so the
// receiver decides what follows.
TClientArea::TClientArea(QWidget* parent) : QWidget(parent) {}

// Call this once the gadget has its intended geometry, since the distances are taken from it now.
// In a client 400 wide, a gadget at x 10 with width 100 records 290 to the right edge. Anchoring
// the same gadget again replaces its entry.
void TClientArea::Anchor(QWidget* gadget, unsigned anchors) {
  const QRect box = gadget->geometry();
  TAnchored entry{{anchors, box.x(), box.y(), width() - box.x() - box.width(),
                   height() - box.y() - box.height(), box.width(), box.height()},
                  gadget};
  for (TAnchored& existing : anchored) {
    if (existing.gadget == gadget) {
      existing = entry;
      return;
    }
  }
  anchored.push_back(entry);
}

void TClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

// Works from the recorded distances, which stay unchanged, so repeated resizing does not add up
// rounding errors.
void TClientArea::Arrange() {
  const int client_width = width();
  const int client_height = height();
  for (const TAnchored& entry : anchored) {
    const TGadgetBox box = PlaceAnchored(entry, client_width, client_height);
    entry.gadget->setGeometry(box.x, box.y, box.width, box.height);
  }
}

QString DroppedScript(const QMimeData* data) {
  // An empty result doubles as "not acceptable" for both the drag and the drop handler.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".pat"), Qt::CaseInsensitive))
    return {};
  return url.toLocalFile();
}

TLogWindow::TLogWindow(const QString& title, int client_width, int client_height) {
  setWindowTitle(title);
  setAcceptDrops(true);
  client = new TClientArea(this);
  statusBar = new QStatusBar(this);
  statusLabel = new QLabel(statusBar);
  statusBar->addWidget(statusLabel, 1);
  ResizeClientArea(client_width, client_height);
  LayOut();
}

// Uses the size hint rather than the current height, because the constructor needs the value
// before the bar has been laid out.
int TLogWindow::StatusBarHeight() const { return statusBar->sizeHint().height(); }

void TLogWindow::ResizeClientArea(int client_width, int client_height) {
  resize(client_width, client_height + StatusBarHeight());
}

void TLogWindow::Centre() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect box(QPoint(0, 0), size());
  box.moveCenter(screen->availableGeometry().center());
  // By the inner geometry: the window's own size centres, the frame the
  // window manager adds goes around it.
  setGeometry(box);
}

QString TLogWindow::StatusText() const { return statusLabel->text(); }

void TLogWindow::SetStatusText(const QString& text) { statusLabel->setText(text); }

void TLogWindow::LayOut() {
  const int status_height = StatusBarHeight();
  // In a window lower than the status bar the client height stops at 0 instead of going negative.
  client->setGeometry(0, 0, width(), std::max(height() - status_height, 0));
  statusBar->setGeometry(0, height() - status_height, width(), status_height);
  client->Arrange();  // at once, also while the window is hidden
}

void TLogWindow::closeEvent(QCloseEvent* event) {
  // An ignored close event keeps the window open; accepting it would hide the window before the
  // receiver of the signal had its say.
  event->ignore();
  emit CloseRequested();
}

void TLogWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedScript(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TLogWindow::dropEvent(QDropEvent* event) {
  const QString script = DroppedScript(event->mimeData());
  if (script.isEmpty()) return;
  event->acceptProposedAction();
  emit ScriptDropped(script);
}

void TLogWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layout comes first, so whoever handles Resized already reads the new client size.
  LayOut();
  emit Resized();
}

}  // namespace velkorn::gui
