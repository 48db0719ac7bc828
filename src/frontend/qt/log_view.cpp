// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qt/log_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/stream.h"

namespace velkorn::gui {

namespace {
// Rows are written in blocks of about this size rather than one call per row.
constexpr std::size_t WriteBlockBytes = 256 * 1024;
}  // namespace

TLogView::TLogView(QWidget* parent, TRequestFile request_file, TNotify notify_function)
    : QListView(parent),
      logModel(new TLogModel(this)),
      requestFile(std::move(request_file)),
      notify(std::move(notify_function)) {
  setModel(logModel);
  // Every row has the same height, so the view never measures a million rows.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideRight);
  setIconSize(QSize(16, 16));
  // New rows grow the range; a list at its bottom stays there.
  QScrollBar* const bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { following = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (following) bar->setValue(maximum);
  });
}

void TLogView::Clear() {
  logModel->Clear();
  following = true;
}

QString TLogView::SelectedText() const {
  std::vector<int> rows;
  // Ranges rather than single indexes: a select-all of a million rows is one range.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::string text;
  for (const int row : rows) {
    if (!text.empty() || row != rows.front()) text += '\n';
    text += logModel->Text(row);
  }
  return DecodeRowText(text);
}

void TLogView::CopySelection() {
  if (!selectionModel()->hasSelection()) return;
  QApplication::clipboard()->setText(SelectedText());
}

TWriteResult TLogView::WriteLog(const std::string& path) const {
  return WriteFileAtomically(path, [this](const TStreamPtr& stream) {
    std::string block;
    const int rows = logModel->StoredRows();
    for (int row = 0; row < rows; ++row) {
      block += logModel->Text(row);
      block += '\n';
      if (block.size() >= WriteBlockBytes || row + 1 == rows) {
        if (!stream->WriteBlock(block.data(), static_cast<std::int64_t>(block.size()))) return false;
        block.clear();
      }
    }
    return true;
  });
}

void TLogView::SaveLog() {
  const std::string initial = logFolder.empty() ? "velkorn-log.txt" : logFolder + "/velkorn-log.txt";
  const std::string path = requestFile({TRequestKind::SaveFile, "Save log as...", "", initial, ""});
  if (path.empty()) return;
  const TWriteResult result = WriteLog(path);
  if (!result) notify("ERROR: cannot write \"" + path + "\"\n\nReason: " + WhyNotWritten(result) + ".");
}

QMenu* TLogView::CreateContextMenu() {
  auto* menu = new QMenu(this);
  QAction* const copy = menu->addAction(tr("Copy"), this, &TLogView::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);  // shown in the menu; the view's key handler does the work
  copy->setEnabled(selectionModel()->hasSelection());
  menu->addSeparator();
  QAction* const save = menu->addAction(tr("Save log as..."), this, &TLogView::SaveLog);
  save->setEnabled(logModel->StoredRows() > 0);
  if (runAgain) {
    menu->addSeparator();
    QAction* const again = menu->addAction(tr("Run again"), this, [this] { runAgain(); });
    again->setShortcut(QKeySequence(Qt::Key_F5));
    again->setShortcutContext(Qt::WidgetShortcut);  // shown here; the window's F5 does the work
  }
  return menu;
}

void TLogView::keyPressEvent(QKeyEvent* event) {
  // The item view's own Copy takes only the current row.
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void TLogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* const menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace velkorn::gui
