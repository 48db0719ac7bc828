// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/log_list.h"

#include <algorithm>

#include "frontend/win32/dpi.h"
#include "icons/icon_strip.h"
#include "platform/atomic_write.h"
#include "platform/wide_text.h"

namespace velkorn::win32 {

namespace {

// Commands of the context menu.
enum : UINT { CopyCommand = 1, SaveLogCommand = 2, RunAgainCommand = 3 };
// Between a row's icon and its text, at 96 DPI: with the list view's own
// margin about what the Qt window leaves.
constexpr int IconGap = 4;
// How wide a tooltip grows before its text wraps, at 96 DPI.
constexpr int TipWidth = 600;

// A row as one line of the list: line breaks and tabs show as spaces.
std::wstring OneLine(std::wstring text) {
  std::replace_if(
      text.begin(), text.end(), [](wchar_t c) { return c == L'\n' || c == L'\r' || c == L'\t'; }, L' ');
  return text;
}

// Line feeds as CR LF, the form Windows programs expect in pasted text and
// tooltips.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring converted;
  converted.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'\n' && (converted.empty() || converted.back() != L'\r')) converted += L'\r';
    converted += c;
  }
  return converted;
}

void CopyTruncated(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  lstrcpynW(buffer, text.c_str(), capacity);
}

// A 32-bit top-down bitmap of the pixmap, alpha premultiplied as the image
// list draws it; null when it cannot be made.
HBITMAP ToBitmap(const TPixmap& pixmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = pixmap.Width();
  info.bmiHeader.biHeight = -pixmap.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  auto* pixels = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < pixmap.Height(); ++y) {
    for (int x = 0; x < pixmap.Width(); ++x) {
      const std::uint32_t colour = pixmap.GetPixel(x, y);
      const std::uint32_t alpha = colour >> 24;
      std::uint8_t* pixel = pixels + (static_cast<std::size_t>(y) * pixmap.Width() + x) * 4;
      pixel[0] = static_cast<std::uint8_t>((colour & 0xFF) * alpha / 255);
      pixel[1] = static_cast<std::uint8_t>(((colour >> 8) & 0xFF) * alpha / 255);
      pixel[2] = static_cast<std::uint8_t>(((colour >> 16) & 0xFF) * alpha / 255);
      pixel[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return bitmap;
}

}  // namespace

std::unique_ptr<TLogList> TLogList::Create(HWND parent, int id, RECT box, HFONT font, UINT dpi,
                                           TActions actions) {
  // Owner data: the view keeps no rows of its own and asks for the ones it
  // draws. No column header: the one column is the row.
  HWND view =
      CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER |
                          LVS_SHOWSELALWAYS,
                      box.left, box.top, box.right - box.left, box.bottom - box.top, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!view) return nullptr;
  std::unique_ptr<TLogList> log(new TLogList(view, dpi, std::move(actions)));
  if (font) SendMessageW(view, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(view, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = box.right - box.left;
  ListView_InsertColumn(view, 0, &column);
  log->CreateTip(font);
  SetWindowSubclass(view, &TLogList::ListProc, 1, reinterpret_cast<DWORD_PTR>(log.get()));
  log->FitColumn();
  return log;
}

TLogList::TLogList(HWND list_view, UINT list_dpi, TActions list_actions)
    : list(list_view), dpi(list_dpi), actions(std::move(list_actions)) {}

TLogList::~TLogList() {
  if (IsWindow(list)) RemoveWindowSubclass(list, &TLogList::ListProc, 1);
  if (icons) ImageList_Destroy(icons);
}

void TLogList::Append(const std::string& text, TSeverity severity) { rows->Append(text, severity); }

void TLogList::Clear() {
  HideTip();
  rows = std::make_unique<TLogRows>();
  shownRows = 0;
  ListView_SetItemCountEx(list, 0, 0);
}

void TLogList::Publish() {
  const int stored = static_cast<int>(rows->Count());
  if (stored == shownRows) return;
  const bool following =
      shownRows == 0 || ListView_GetTopIndex(list) + ListView_GetCountPerPage(list) >= shownRows;
  ListView_SetItemCountEx(list, stored, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  shownRows = stored;
  if (following) ListView_EnsureVisible(list, stored - 1, FALSE);
}

void TLogList::SetIconStrip(TPixmapPtr icon_strip) {
  strip = std::move(icon_strip);
  BuildIcons();
}

void TLogList::SetDpi(UINT new_dpi, HFONT new_font) {
  dpi = new_dpi;
  if (new_font) {
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(new_font), FALSE);
    if (tip) SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(new_font), FALSE);
  }
  if (tip) SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, ToDevice(TipWidth, dpi));
  BuildIcons();
}

void TLogList::BuildIcons() {
  if (!strip || strip->Height() <= 0 || strip->Width() < strip->Height()) return;
  // Scaled from the strip's own pixels, rather than the image list
  // stretching 16 x 16 icons, and followed by the gap before the text.
  const int side = ToDevice(strip->Height(), dpi), gap = ToDevice(IconGap, dpi);
  const TPixmapPtr scaled = ScaleIconStrip(*strip, side, gap);
  if (!scaled) return;
  HIMAGELIST images = ImageList_Create(side + gap, side, ILC_COLOR32, strip->Width() / strip->Height(), 0);
  if (!images) return;
  if (HBITMAP bitmap = ToBitmap(*scaled)) {
    ImageList_Add(images, bitmap, nullptr);  // cut into icons of side + gap from the left
    DeleteObject(bitmap);
  }
  ListView_SetImageList(list, images, LVSIL_SMALL);
  if (icons) ImageList_Destroy(icons);
  icons = images;
  InvalidateRect(list, nullptr, TRUE);
}

void TLogList::FitColumn() {
  RECT client{};
  GetClientRect(list, &client);
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  const int scroll_bar = (style & WS_VSCROLL) != 0 ? 0 : SystemMetric(SM_CXVSCROLL, dpi);
  ListView_SetColumnWidth(list, 0, std::max(static_cast<int>(client.right - client.left) - scroll_bar, 0));
}

std::vector<std::size_t> TLogList::SelectedRows() const {
  std::vector<std::size_t> selected_rows;
  const int selected = ListView_GetSelectedCount(list);
  if (selected <= 0) return selected_rows;
  selected_rows.reserve(static_cast<std::size_t>(selected));
  if (selected == shownRows) {
    // Everything (Ctrl+A): no need to ask the view row by row.
    for (int row = 0; row < selected; ++row) selected_rows.push_back(static_cast<std::size_t>(row));
    return selected_rows;
  }
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    selected_rows.push_back(static_cast<std::size_t>(row));
  }
  return selected_rows;
}

std::string TLogList::SelectedText() const {
  const std::vector<std::size_t> selected = SelectedRows();
  std::string text;
  for (const std::size_t row : selected) {
    if (row != selected.front()) text += '\n';
    text += rows->Text(row);
  }
  return text;
}

void TLogList::CopySelection() {
  const std::vector<std::size_t> selected = SelectedRows();
  if (selected.empty()) return;
  // Each row decoded on its own: one Latin-1 row leaves the others UTF-8.
  std::wstring text;
  for (const std::size_t row : selected) {
    if (row != selected.front()) text += L"\r\n";
    text += WithCrLf(Widen(rows->Text(row)));
  }
  if (!OpenClipboard(GetAncestor(list, GA_ROOT))) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(target));
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void TLogList::SaveLog() {
  const std::string path =
      actions.requestFile({TRequestKind::SaveFile, "Save log as...", "",
                           logFolder.empty() ? "velkorn-log.txt" : logFolder + "\\velkorn-log.txt", ""});
  if (path.empty()) return;
  const TWriteResult result = rows->WriteTo(path);
  if (!result)
    actions.notify("ERROR: cannot write \"" + path + "\"\n\nReason: " + WhyNotWritten(result) + ".");
}

void TLogList::ShowContextMenu(LPARAM position) {
  POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (position == -1) {
    // From the keyboard (Shift+F10, the menu key): at the focused row.
    RECT box{0, 0, 0, 0};
    const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    if (focused >= 0) ListView_GetItemRect(list, focused, &box, LVIR_LABEL);
    at = POINT{box.left + ToDevice(4, dpi), box.bottom};
    ClientToScreen(list, &at);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const bool selection = ListView_GetSelectedCount(list) > 0;
  AppendMenuW(menu, MF_STRING | (selection ? MF_ENABLED : MF_GRAYED), CopyCommand, L"Copy\tCtrl+C");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (rows->Count() > 0 ? MF_ENABLED : MF_GRAYED), SaveLogCommand,
              L"Save log as...");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, RunAgainCommand, L"Run again\tF5");
  const UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                                        GetAncestor(list, GA_ROOT), nullptr));
  DestroyMenu(menu);
  if (command == CopyCommand) CopySelection();
  if (command == SaveLogCommand) SaveLog();
  if (command == RunAgainCommand && actions.runAgain) actions.runAgain();
}

void TLogList::CreateTip(HFONT font) {
  // A tracking tooltip of its own rather than the list view's info tips, so
  // it shows the whole row wherever the list view has no tips of its own.
  tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
  if (!tip) return;
  if (font) SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = list;
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Long rows wrap rather than running off the screen.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, ToDevice(TipWidth, dpi));
}

void TLogList::ShowTip(POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int row = ListView_HitTest(list, &hit);
  if (row == tipRow) return;
  HideTip();
  if (!tip || row < 0 || static_cast<std::size_t>(row) >= rows->Count()) return;
  const std::wstring text = WithCrLf(Widen(rows->Text(static_cast<std::size_t>(row))));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = list;
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // Below the pointer, clear of it.
  POINT screen{at.x + ToDevice(12, dpi), at.y + ToDevice(20, dpi)};
  ClientToScreen(list, &screen);
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  tipRow = row;
}

void TLogList::HideTip() {
  if (tipRow < 0 || !tip) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = list;
  tool.uId = 1;
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  tipRow = -1;
}

LRESULT CALLBACK TLogList::ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                    DWORD_PTR data) {
  auto* log = reinterpret_cast<TLogList*>(data);
  const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  switch (message) {
    case WM_MOUSEMOVE: {
      // The tip follows the row under the pointer once it rests there.
      LVHITTESTINFO hit{};
      hit.pt = at;
      if (ListView_HitTest(hwnd, &hit) != log->tipRow) log->HideTip();
      TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, hwnd, HOVER_DEFAULT};
      TrackMouseEvent(&track);
      break;
    }
    case WM_MOUSEHOVER: log->ShowTip(at); break;
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KILLFOCUS: log->HideTip(); break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &TLogList::ListProc, 1); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT TLogList::HandleNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
      if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows->Count()) return 0;
      const auto row = static_cast<std::size_t>(item.iItem);
      if ((item.mask & LVIF_TEXT) != 0) {
        CopyTruncated(OneLine(Widen(rows->Text(row))), item.pszText, item.cchTextMax);
      }
      if ((item.mask & LVIF_IMAGE) != 0) {
        const int icon = rows->Icon(row);
        item.iImage = icon >= 0 && icons && icon < ImageList_GetImageCount(icons) ? icon : I_IMAGENONE;
      }
      return 0;
    }
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
      if (GetKeyState(VK_CONTROL) < 0 && key == 'A') {
        // Without redrawing on the way: a list view that selects row by row
        // (Wine's) would otherwise repaint for each of a million rows.
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
      } else if (GetKeyState(VK_CONTROL) < 0 && (key == 'C' || key == VK_INSERT)) {
        CopySelection();
      }
      return 0;
    }
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
    case NM_CLICK:
      if (actions.selectionChanged) actions.selectionChanged();
      return 0;
    default: return 0;
  }
}

}  // namespace velkorn::win32
