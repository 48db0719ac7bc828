// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The list box of the message log: a virtual list view over TLogRows (it
// asks for the rows it draws, so a million rows stay quick) with
// several-row selection, Ctrl+A and Ctrl+C, a tooltip with the whole text
// of the row under the pointer, and a context menu with "Copy", "Save log
// as..." and "Run again". Its icons come from the icon strip, scaled to the
// monitor's DPI.

#include "frontend/win32/win32_api.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/win32/log_rows.h"
#include "platform/pixmap.h"
#include "platform/toolkit.h"

namespace velkorn::win32 {

class TLogList {
 public:
  // What the list asks of the toolkit it is in.
  struct TActions {
    std::function<std::string(const TFileRequest&)> requestFile;
    std::function<void(const std::string&)> notify;
    std::function<void()> runAgain;
    // The selection changed, or a row was clicked.
    std::function<void()> selectionChanged;
  };

  // A list view as child `id` of the parent, in device pixels; null when
  // the system cannot make one.
  static std::unique_ptr<TLogList> Create(HWND parent, int id, RECT box, HFONT font, UINT dpi,
                                          TActions actions);
  ~TLogList();
  TLogList(const TLogList&) = delete;
  TLogList& operator=(const TLogList&) = delete;

  HWND Handle() const { return list; }
  // Every row added so far; the view learns of them in bursts (Publish).
  const TLogRows& Rows() const { return *rows; }
  void Append(const std::string& text, TSeverity severity);
  // Removes every row.
  void Clear();
  // Tells the view of the rows added since the last call, in one step. A
  // list showing its last row follows the new ones; one scrolled away stays.
  void Publish();
  // The rows the view knows of.
  int ShownRows() const { return shownRows; }

  // The icon strip, cut into square icons whose side is its height.
  void SetIconStrip(TPixmapPtr strip);
  // After a move to a monitor of another scale: the font and the icons.
  void SetDpi(UINT new_dpi, HFONT new_font);
  // The one column spans the view, less a vertical scroll bar that may come.
  void FitColumn();
  // Where "Save log as..." starts: the script's folder.
  void SetLogFolder(const std::string& folder) { logFolder = folder; }

  // The selected rows in row order, their texts as reported, one line each.
  std::string SelectedText() const;
  void CopySelection();
  // Asks for a path (the requester asks before replacing a file) and writes
  // every row there, atomically; a failure is reported in a box, with the
  // system's reason.
  void SaveLog();
  // At the screen position of a WM_CONTEXTMENU (-1: from the keyboard, at
  // the focused row).
  void ShowContextMenu(LPARAM position);
  // A WM_NOTIFY from the view.
  LRESULT HandleNotify(NMHDR* header);

 private:
  TLogList(HWND list_view, UINT list_dpi, TActions list_actions);
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                   DWORD_PTR data);
  std::vector<std::size_t> SelectedRows() const;
  void BuildIcons();
  void CreateTip(HFONT font);
  // Shows the tip of the row at the point (client coordinates of the list).
  void ShowTip(POINT at);
  void HideTip();

  HWND list = nullptr;
  HWND tip = nullptr;
  int tipRow = -1;  // the row whose tip shows, -1 while none does
  UINT dpi = 96;
  std::unique_ptr<TLogRows> rows = std::make_unique<TLogRows>();
  int shownRows = 0;
  TPixmapPtr strip;
  HIMAGELIST icons = nullptr;
  std::string logFolder;
  TActions actions;
};

}  // namespace velkorn::win32
