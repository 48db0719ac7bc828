// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/win32_toolkit.h"

#include <algorithm>

#include "frontend/win32/wide_text.h"
#include "platform/filesystem.h"
#include "platform/pixmap.h"

namespace velkorn::win32 {

namespace {

constexpr const wchar_t* WindowClassName = L"VelkornLogWindow";
// How often a long run lets the window repaint.
constexpr std::uint64_t RepaintIntervalMs = 50;
// The longest path a requester returns (the system's limit for wide paths).
constexpr std::size_t RequesterPathChars = 32768;
// Commands of the list's context menu.
enum : UINT { CopyCommand = 1, SaveLogCommand = 2, RunAgainCommand = 3 };

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = Instance();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = WindowClassName;
  // The program's icon from its resources, where it has one, in the sizes
  // of the task switcher and of the title bar.
  window_class.hIcon =
      static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), 0));
  window_class.hIconSm =
      static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  RegisterClassExW(&window_class);  // fails harmlessly when a second toolkit registers it again
}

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

// A requester filter in the Qt form ("Scripts (*.pat *.txt);;All (*)") or a
// bare pattern list ("*.pat") as the "description\0patterns\0...\0\0" list
// of the common dialogs; empty when there is no filter.
std::wstring DialogFilter(const std::string& filter) {
  if (filter.empty()) return {};
  std::wstring result;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const std::size_t end = std::min(filter.find(";;", start), filter.size());
    const std::string entry = filter.substr(start, end - start);
    if (!entry.empty()) {
      std::string patterns = entry;
      const std::size_t open = entry.rfind('('), close = entry.rfind(')');
      if (open != std::string::npos && close != std::string::npos && open < close) {
        patterns = entry.substr(open + 1, close - open - 1);
      }
      std::replace(patterns.begin(), patterns.end(), ' ', ';');
      result += Widen(entry) + L'\0' + Widen(patterns) + L'\0';
    }
    start = end + 2;
  }
  if (result.empty()) return {};
  return result + L'\0';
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

TWin32Toolkit::TWin32Toolkit() {
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterWindowClass(&TWin32Toolkit::WindowProc);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  lastRepaint = GetTickCount64();
}

TWin32Toolkit::~TWin32Toolkit() {
  for (auto& [handle, record] : gadgets) {
    if (record.kind == TKind::Window && record.hwnd) {
      SetWindowLongPtrW(record.hwnd, GWLP_USERDATA, 0);
      DestroyWindow(record.hwnd);
    }
  }
  if (imageList) ImageList_Destroy(imageList);
  if (font) DeleteObject(font);
}

TGadget TWin32Toolkit::Register(TGadgetRecord record) {
  const TGadget handle = nextGadget++;
  if (record.kind == TKind::Window) record.window = handle;
  gadgets[handle] = std::move(record);
  return handle;
}

TWin32Toolkit::TGadgetRecord* TWin32Toolkit::Find(TGadget gadget, TKind kind) {
  const auto found = gadgets.find(gadget);
  return found != gadgets.end() && found->second.kind == kind ? &found->second : nullptr;
}

const TWin32Toolkit::TGadgetRecord* TWin32Toolkit::Find(TGadget gadget, TKind kind) const {
  const auto found = gadgets.find(gadget);
  return found != gadgets.end() && found->second.kind == kind ? &found->second : nullptr;
}

HWND TWin32Toolkit::Handle(TGadget gadget) const {
  const auto found = gadgets.find(gadget);
  return found == gadgets.end() ? nullptr : found->second.hwnd;
}

int TWin32Toolkit::StatusBarHeight(const TGadgetRecord& window) const {
  RECT box{};
  if (!window.statusBar || !GetWindowRect(window.statusBar, &box)) return 0;
  return box.bottom - box.top;
}

TGadget TWin32Toolkit::CreateWindow(const std::string& title, int /*x*/, int /*y*/, int client_width,
                                    int client_height) {
  // The position is not used: the window is centred.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const TGadget handle = nextGadget;  // the one Register gives it below
  HWND hwnd = CreateWindowExW(0, WindowClassName, Widen(title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                              client_width, client_height, nullptr, nullptr, Instance(),
                              reinterpret_cast<void*>(static_cast<INT_PTR>(handle)));
  if (!hwnd) return 0;
  TGadgetRecord record;
  record.kind = TKind::Window;
  record.hwnd = hwnd;
  record.statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                                     0, 0, 0, hwnd, nullptr, Instance(), nullptr);
  if (font && record.statusBar)
    SendMessageW(record.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (record.statusBar) SendMessageW(record.statusBar, WM_SIZE, 0, 0);
  const int status_height = StatusBarHeight(record);
  Register(std::move(record));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A script dropped on the window runs there.
  DragAcceptFiles(hwnd, TRUE);

  // The size is the client area above the status bar; the frame goes around
  // it, and that inner part is what is centred on the work area.
  RECT frame{0, 0, client_width, client_height + status_height};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor))
    work = monitor.rcWork;
  const int inner_x = work.left + (work.right - work.left - client_width) / 2;
  const int inner_y = work.top + (work.bottom - work.top - client_height - status_height) / 2;
  // Never with the title bar above or left of the work area.
  const int x = std::max(inner_x + static_cast<int>(frame.left), static_cast<int>(work.left));
  const int y = std::max(inner_y + static_cast<int>(frame.top), static_cast<int>(work.top));
  SetWindowPos(hwnd, nullptr, x, y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  SetForegroundWindow(hwnd);
  return handle;
}

int TWin32Toolkit::ClientWidth(TGadget window) {
  const TGadgetRecord* record = Find(window, TKind::Window);
  RECT client{};
  if (!record || !GetClientRect(record->hwnd, &client)) return 0;
  return client.right - client.left;
}

int TWin32Toolkit::ClientHeight(TGadget window) {
  const TGadgetRecord* record = Find(window, TKind::Window);
  RECT client{};
  if (!record || !GetClientRect(record->hwnd, &client)) return 0;
  return std::max(static_cast<int>(client.bottom - client.top) - StatusBarHeight(*record), 0);
}

TGadget TWin32Toolkit::CreateListBox(TGadget parent, int x, int y, int width, int height) {
  const TGadgetRecord* window = Find(parent, TKind::Window);
  if (!window) return 0;
  const TGadget handle = nextGadget;
  // Owner data: the view keeps no rows of its own and asks for the ones it
  // draws. No column header: the one column is the row.
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                  LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                              x, y, width, height, window->hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(handle)), Instance(), nullptr);
  if (!list) return 0;
  if (font) SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = width;
  ListView_InsertColumn(list, 0, &column);
  TGadgetRecord record;
  record.kind = TKind::ListBox;
  record.hwnd = list;
  record.window = parent;
  record.rows = std::make_unique<TLogRows>();
  record.tip = CreateRowTip(list);
  SetWindowSubclass(list, &TWin32Toolkit::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  FitColumn(record);
  return Register(std::move(record));
}

TGadget TWin32Toolkit::CreateButton(TGadget parent, const std::string& text, int x, int y, int width,
                                    int height) {
  const TGadgetRecord* window = Find(parent, TKind::Window);
  if (!window) return 0;
  const TGadget handle = nextGadget;
  HWND button = CreateWindowExW(
      0, L"BUTTON", Widen(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, width,
      height, window->hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(handle)), Instance(), nullptr);
  if (!button) return 0;
  if (font) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowSubclass(button, &TWin32Toolkit::ButtonProc, 1, 0);
  TGadgetRecord record;
  record.kind = TKind::Button;
  record.hwnd = button;
  record.window = parent;
  return Register(std::move(record));
}

void TWin32Toolkit::ClearRows(TGadget listbox) {
  TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return;
  HideRowTip(*list);
  list->rows = std::make_unique<TLogRows>();
  list->shownRows = 0;
  ListView_SetItemCountEx(list->hwnd, 0, 0);
}

void TWin32Toolkit::RunStarted(const std::string& script) { logFolder = DirectoryPart(AbsolutePath(script)); }

void TWin32Toolkit::SetAnchors(TGadget gadget, unsigned anchors) {
  const auto found = gadgets.find(gadget);
  if (found == gadgets.end() || found->second.kind == TKind::Window) return;
  TGadgetRecord& record = found->second;
  HWND parent = GetParent(record.hwnd);
  RECT box{};
  GetWindowRect(record.hwnd, &box);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
  const int client_width = ClientWidth(record.window), client_height = ClientHeight(record.window);
  record.anchoring = {anchors,
                      box.left,
                      box.top,
                      client_width - box.right,
                      client_height - box.bottom,
                      box.right - box.left,
                      box.bottom - box.top};
}

void TWin32Toolkit::Arrange(TGadget window) {
  const int client_width = ClientWidth(window), client_height = ClientHeight(window);
  for (auto& [handle, record] : gadgets) {
    if (record.kind == TKind::Window || record.window != window || record.anchoring.anchors == 0) continue;
    const TGadgetBox box = PlaceAnchored(record.anchoring, client_width, client_height);
    SetWindowPos(record.hwnd, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (record.kind == TKind::ListBox) FitColumn(record);
  }
}

void TWin32Toolkit::FitColumn(const TGadgetRecord& list) const {
  // The one column spans the view, less a vertical scroll bar that may come.
  RECT client{};
  GetClientRect(list.hwnd, &client);
  const LONG_PTR style = GetWindowLongPtrW(list.hwnd, GWL_STYLE);
  const int scroll_bar = (style & WS_VSCROLL) != 0 ? 0 : GetSystemMetrics(SM_CXVSCROLL);
  ListView_SetColumnWidth(list.hwnd, 0,
                          std::max(static_cast<int>(client.right - client.left) - scroll_bar, 0));
}

void TWin32Toolkit::SetIconStrip(TGadget listbox, const std::string& url) {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return;
  // Through the program's own pixmap loaders (its PNG decoder).
  const TPixmapPtr strip = velkorn::LoadPixmap(url);
  if (!strip || strip->Height() <= 0 || strip->Width() < strip->Height()) return;
  const int side = strip->Height();
  HIMAGELIST icons = ImageList_Create(side, side, ILC_COLOR32, strip->Width() / side, 0);
  if (!icons) return;
  if (HBITMAP bitmap = ToBitmap(*strip)) {
    ImageList_Add(icons, bitmap, nullptr);  // cut into side x side icons from the left
    DeleteObject(bitmap);
  }
  ListView_SetImageList(list->hwnd, icons, LVSIL_SMALL);
  if (imageList) ImageList_Destroy(imageList);
  imageList = icons;
  InvalidateRect(list->hwnd, nullptr, TRUE);
}

void TWin32Toolkit::AddRow(TGadget listbox, const std::string& text, TSeverity severity) {
  TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return;
  list->rows->Append(text, severity);
  KeepResponsive();
}

void TWin32Toolkit::SetStatusText(TGadget window, const std::string& text) {
  const TGadgetRecord* record = Find(window, TKind::Window);
  if (!record || !record->statusBar) return;
  SendMessageW(record->statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
  KeepResponsive();
}

std::string TWin32Toolkit::StatusText(TGadget window) const {
  const TGadgetRecord* record = Find(window, TKind::Window);
  if (!record || !record->statusBar) return {};
  const LRESULT length = LOWORD(SendMessageW(record->statusBar, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(record->statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Narrow(text);
}

void TWin32Toolkit::SetFocus(TGadget gadget) {
  const auto found = gadgets.find(gadget);
  if (found == gadgets.end()) return;
  if (TGadgetRecord* window = Find(found->second.window, TKind::Window)) {
    SetForegroundWindow(window->hwnd);
    window->lastFocus = found->second.kind == TKind::Window ? nullptr : found->second.hwnd;
  }
  ::SetFocus(found->second.hwnd);
}

const TLogRows* TWin32Toolkit::Rows(TGadget listbox) const {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  return list ? list->rows.get() : nullptr;
}

int TWin32Toolkit::ShownRows(TGadget listbox) const {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  return list ? ListView_GetItemCount(list->hwnd) : 0;
}

void TWin32Toolkit::PublishRows() {
  for (auto& [handle, record] : gadgets) {
    if (record.kind != TKind::ListBox) continue;
    const int stored = static_cast<int>(record.rows->Count());
    if (stored == record.shownRows) continue;
    // A list showing its last row follows the new ones; one scrolled away
    // stays where it is.
    const bool following =
        record.shownRows == 0 ||
        ListView_GetTopIndex(record.hwnd) + ListView_GetCountPerPage(record.hwnd) >= record.shownRows;
    // One call for the whole burst.
    ListView_SetItemCountEx(record.hwnd, stored, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    record.shownRows = stored;
    if (following) ListView_EnsureVisible(record.hwnd, stored - 1, FALSE);
  }
}

void TWin32Toolkit::KeepResponsive() {
  const std::uint64_t now = GetTickCount64();
  if (now - lastRepaint < RepaintIntervalMs) return;
  PublishRows();
  // Input waits for the message loop after the run, as the patcher reads no
  // events before then; paint, resize and close requests are handled now.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0,
                      PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
    if (message.message == WM_QUIT) {
      Post({TEventKind::Terminate, 0});
      break;
    }
    Dispatch(message);
  }
  lastRepaint = GetTickCount64();
}

void TWin32Toolkit::Post(TEvent event) { events.push_back(event); }

void TWin32Toolkit::Dispatch(MSG& message) {
  if (message.message == WM_KEYDOWN && (message.wParam == VK_ESCAPE || message.wParam == VK_F5)) {
    // The window's own keys, whichever gadget has the focus: Escape closes
    // like Close, F5 runs the script again. The patcher reads them once the
    // run is done.
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    const auto window = static_cast<TGadget>(reinterpret_cast<INT_PTR>(GetPropW(top, L"VelkornGadget")));
    if (top && GetWindowLongPtrW(top, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this) &&
        Find(window, TKind::Window)) {
      Post({message.wParam == VK_ESCAPE ? TEventKind::WindowClose : TEventKind::RunScript, window});
      return;
    }
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
    // Tab and Shift+Tab go round the window's gadgets.
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (top && GetWindowLongPtrW(top, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
      const bool back = GetKeyState(VK_SHIFT) < 0;
      if (HWND next =
              GetNextDlgTabItem(top, message.hwnd == top ? nullptr : message.hwnd, back ? TRUE : FALSE)) {
        ::SetFocus(next);
        return;
      }
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

TEvent TWin32Toolkit::WaitEvent() {
  PublishRows();
  while (events.empty()) {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return {TEventKind::Terminate, 0};  // WM_QUIT
    if (got < 0) return {TEventKind::None, 0};
    Dispatch(message);
  }
  const TEvent event = events.front();
  events.pop_front();
  return event;
}

HWND TWin32Toolkit::DialogOwner() const {
  for (const auto& [handle, record] : gadgets) {
    if (record.kind == TKind::Window && IsWindowVisible(record.hwnd)) return record.hwnd;
  }
  return nullptr;
}

void TWin32Toolkit::Notify(const std::string& text) {
  PublishRows();
  MessageBoxW(DialogOwner(), Widen(text).c_str(), Widen(ApplicationTitle()).c_str(),
              MB_OK | MB_ICONINFORMATION);
}

bool TWin32Toolkit::Confirm(const std::string& text) {
  PublishRows();
  return MessageBoxW(DialogOwner(), Widen(text).c_str(), Widen(ApplicationTitle()).c_str(),
                     MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1) == IDOK;
}

std::string TWin32Toolkit::RequestFile(const TFileRequest& request) {
  // Why the requester comes up stands in the status bar while it is open.
  TGadget window = 0;
  for (const auto& [handle, record] : gadgets) {
    if (record.kind == TKind::Window) {
      window = handle;
      break;
    }
  }
  const std::string status = window ? StatusText(window) : std::string();
  if (window && !request.reason.empty()) SetStatusText(window, request.reason);
  const std::string chosen = AskForFile(request);
  if (window && !request.reason.empty()) SetStatusText(window, status);
  return chosen;
}

std::string TWin32Toolkit::AskForFile(const TFileRequest& request) {
  PublishRows();
  std::vector<wchar_t> path(RequesterPathChars, L'\0');
  std::wstring folder;
  if (!request.initialPath.empty()) {
    std::wstring initial = Widen(request.initialPath);
    std::replace(initial.begin(), initial.end(), L'/', L'\\');
    const DWORD attributes = GetFileAttributesW(initial.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      folder = initial;
    } else {
      // The folder to open in, and the name filled in.
      const std::size_t slash = initial.rfind(L'\\');
      folder = slash == std::wstring::npos ? std::wstring() : initial.substr(0, slash + 1);
      const std::wstring name = slash == std::wstring::npos ? initial : initial.substr(slash + 1);
      std::copy_n(name.begin(), std::min(name.size(), path.size() - 1), path.begin());
    }
  }
  const std::wstring title = Widen(request.prompt);
  const std::wstring filter = DialogFilter(request.filter);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = DialogOwner();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // The current directory stays where it was: relative names of the script
  // are looked up against it.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  dialog.Flags |= request.IsSave() ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  const BOOL chosen = request.IsSave() ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return {};
  return Narrow(path.data());
}

std::vector<std::size_t> TWin32Toolkit::SelectedRows(const TGadgetRecord& list) const {
  std::vector<std::size_t> rows;
  const int selected = ListView_GetSelectedCount(list.hwnd);
  if (selected <= 0) return rows;
  rows.reserve(static_cast<std::size_t>(selected));
  if (selected == list.shownRows) {
    // Everything (Ctrl+A): no need to ask the view row by row.
    for (int row = 0; row < selected; ++row) rows.push_back(static_cast<std::size_t>(row));
    return rows;
  }
  for (int row = ListView_GetNextItem(list.hwnd, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list.hwnd, row, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

std::string TWin32Toolkit::SelectedText(TGadget listbox) const {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return {};
  const std::vector<std::size_t> rows = SelectedRows(*list);
  std::string text;
  for (const std::size_t row : rows) {
    if (row != rows.front()) text += '\n';
    text += list->rows->Text(row);
  }
  return text;
}

void TWin32Toolkit::CopySelection(TGadget listbox) {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return;
  const std::vector<std::size_t> rows = SelectedRows(*list);
  if (rows.empty()) return;
  // Each row decoded on its own: one Latin-1 row leaves the others UTF-8.
  std::wstring text;
  for (const std::size_t row : rows) {
    if (row != rows.front()) text += L"\r\n";
    text += WithCrLf(DecodeRowText(list->rows->Text(row)));
  }
  if (!OpenClipboard(GetAncestor(list->hwnd, GA_ROOT))) return;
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

void TWin32Toolkit::SaveLog(TGadget listbox) {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return;
  const std::string path =
      RequestFile({TRequestKind::SaveFile, "Save log as...", "",
                   logFolder.empty() ? "velkorn-log.txt" : logFolder + "\\velkorn-log.txt", ""});
  if (path.empty()) return;
  if (!list->rows->WriteTo(path)) Notify("ERROR: cannot write \"" + path + "\"");
}

void TWin32Toolkit::ShowContextMenu(TGadget listbox, LPARAM position) {
  const TGadgetRecord* list = Find(listbox, TKind::ListBox);
  if (!list) return;
  POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (position == -1) {
    // From the keyboard (Shift+F10, the menu key): at the focused row.
    RECT box{0, 0, 0, 0};
    const int focused = ListView_GetNextItem(list->hwnd, -1, LVNI_FOCUSED);
    if (focused >= 0) ListView_GetItemRect(list->hwnd, focused, &box, LVIR_LABEL);
    at = POINT{box.left + 4, box.bottom};
    ClientToScreen(list->hwnd, &at);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const bool selection = ListView_GetSelectedCount(list->hwnd) > 0;
  AppendMenuW(menu, MF_STRING | (selection ? MF_ENABLED : MF_GRAYED), CopyCommand, L"Copy\tCtrl+C");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (list->rows->Count() > 0 ? MF_ENABLED : MF_GRAYED), SaveLogCommand,
              L"Save log as...");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, RunAgainCommand, L"Run again\tF5");
  const UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                                        GetAncestor(list->hwnd, GA_ROOT), nullptr));
  DestroyMenu(menu);
  if (command == CopyCommand) CopySelection(listbox);
  if (command == SaveLogCommand) SaveLog(listbox);
  if (command == RunAgainCommand) Post({TEventKind::RunScript, list->window});
}

HWND TWin32Toolkit::CreateRowTip(HWND list) {
  // A tracking tooltip of its own rather than the list view's info tips, so
  // it shows the whole row wherever the list view has no tips of its own.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr,
                             Instance(), nullptr);
  if (!tip) return nullptr;
  if (font) SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = list;
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Long rows wrap rather than running off the screen.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 600);
  return tip;
}

void TWin32Toolkit::ShowRowTip(TGadgetRecord& list, POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int row = ListView_HitTest(list.hwnd, &hit);
  if (row == list.tipRow) return;
  HideRowTip(list);
  if (!list.tip || row < 0 || static_cast<std::size_t>(row) >= list.rows->Count()) return;
  const std::wstring text = WithCrLf(DecodeRowText(list.rows->Text(static_cast<std::size_t>(row))));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = list.hwnd;
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list.tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT screen{at.x + 12, at.y + 20};  // below the pointer, clear of it
  ClientToScreen(list.hwnd, &screen);
  SendMessageW(list.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
  SendMessageW(list.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  list.tipRow = row;
}

void TWin32Toolkit::HideRowTip(TGadgetRecord& list) {
  if (list.tipRow < 0 || !list.tip) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = list.hwnd;
  tool.uId = 1;
  SendMessageW(list.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  list.tipRow = -1;
}

LRESULT CALLBACK TWin32Toolkit::ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR /*id*/, DWORD_PTR data) {
  auto* toolkit = reinterpret_cast<TWin32Toolkit*>(data);
  TGadgetRecord* list = toolkit->Find(static_cast<TGadget>(GetDlgCtrlID(hwnd)), TKind::ListBox);
  if (list && list->hwnd == hwnd) {
    switch (message) {
      case WM_MOUSEMOVE: {
        // The tip follows the row under the pointer once it rests there.
        LVHITTESTINFO hit{};
        hit.pt = POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (ListView_HitTest(hwnd, &hit) != list->tipRow) toolkit->HideRowTip(*list);
        TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, hwnd, HOVER_DEFAULT};
        TrackMouseEvent(&track);
        break;
      }
      case WM_MOUSEHOVER:
        toolkit->ShowRowTip(*list,
                            POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
        break;
      case WM_MOUSELEAVE:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MOUSEWHEEL:
      case WM_KEYDOWN:
      case WM_KILLFOCUS: toolkit->HideRowTip(*list); break;
      default: break;
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &TWin32Toolkit::ListProc, 1);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK TWin32Toolkit::ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR /*id*/, DWORD_PTR /*data*/) {
  // Return and Enter press the button too, as in a dialog (Space does by itself).
  if (message == WM_KEYDOWN && wparam == VK_RETURN) {
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
    return 0;
  }
  if (message == WM_CHAR && wparam == L'\r') return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &TWin32Toolkit::ButtonProc, 1);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK TWin32Toolkit::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // The gadget handle rides along until the toolkit pointer is stored.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetPropW(hwnd, L"VelkornGadget", create->lpCreateParams);
  }
  auto* toolkit = reinterpret_cast<TWin32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const auto window = static_cast<TGadget>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, L"VelkornGadget")));
  if (message == WM_NCDESTROY) RemovePropW(hwnd, L"VelkornGadget");
  if (!toolkit) return DefWindowProcW(hwnd, message, wparam, lparam);
  return toolkit->HandleMessage(window, hwnd, message, wparam, lparam);
}

LRESULT TWin32Toolkit::HandleMessage(TGadget window, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TGadgetRecord* record = Find(window, TKind::Window);
  switch (message) {
    case WM_SIZE:
      if (record && record->statusBar) SendMessageW(record->statusBar, WM_SIZE, 0, 0);
      Arrange(window);
      Post({TEventKind::Other, window});
      return 0;
    case WM_CLOSE:
      // The patcher decides; the window stays until the program ends.
      Post({TEventKind::WindowClose, window});
      return 0;
    case WM_DROPFILES: {
      // One .pat file runs in this window; anything else is not taken.
      auto* drop = reinterpret_cast<HDROP>(wparam);
      if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        std::wstring path(static_cast<std::size_t>(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
        path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
        if (path.size() > 4 &&
            CompareStringOrdinal(path.c_str() + path.size() - 4, 4, L".pat", 4, TRUE) == CSTR_EQUAL) {
          Post({TEventKind::RunScript, window, Narrow(path)});
        }
      }
      DragFinish(drop);
      return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wparam) Post({TEventKind::Terminate, 0});
      return 0;
    case WM_ACTIVATE:
      // The focus comes back to the gadget that had it.
      if (record && LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) record->lastFocus = focus;
      } else if (record && record->lastFocus && IsWindow(record->lastFocus)) {
        ::SetFocus(record->lastFocus);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && Find(LOWORD(wparam), TKind::Button)) {
        Post({TEventKind::Action, static_cast<TGadget>(LOWORD(wparam))});
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      const auto list = static_cast<TGadget>(GetDlgCtrlID(reinterpret_cast<HWND>(wparam)));
      if (Find(list, TKind::ListBox)) {
        ShowContextMenu(list, lparam);
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (TGadgetRecord* list = Find(static_cast<TGadget>(header->idFrom), TKind::ListBox)) {
        if (list->hwnd == header->hwndFrom) return HandleListNotify(*list, header);
      }
      break;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT TWin32Toolkit::HandleListNotify(TGadgetRecord& list, NMHDR* header) {
  const auto handle = static_cast<TGadget>(header->idFrom);
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
      if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= list.rows->Count()) return 0;
      const auto row = static_cast<std::size_t>(item.iItem);
      if ((item.mask & LVIF_TEXT) != 0) {
        CopyTruncated(OneLine(DecodeRowText(list.rows->Text(row))), item.pszText, item.cchTextMax);
      }
      if ((item.mask & LVIF_IMAGE) != 0) {
        const int icon = list.rows->Icon(row);
        item.iImage =
            icon >= 0 && imageList && icon < ImageList_GetImageCount(imageList) ? icon : I_IMAGENONE;
      }
      return 0;
    }
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
      if (GetKeyState(VK_CONTROL) < 0 && key == 'A') {
        // Without redrawing on the way: a list view that selects row by row
        // (Wine's) would otherwise repaint for each of a million rows.
        SendMessageW(list.hwnd, WM_SETREDRAW, FALSE, 0);
        ListView_SetItemState(list.hwnd, -1, LVIS_SELECTED, LVIS_SELECTED);
        SendMessageW(list.hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list.hwnd, nullptr, TRUE);
      } else if (GetKeyState(VK_CONTROL) < 0 && (key == 'C' || key == VK_INSERT)) {
        CopySelection(handle);
      }
      return 0;
    }
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
    case NM_CLICK:
      // One event for a burst: selecting all rows may report each of them.
      if (events.empty() || events.back().kind != TEventKind::Other || events.back().source != handle) {
        Post({TEventKind::Other, handle});
      }
      return 0;
    default: return 0;
  }
}

}  // namespace velkorn::win32
