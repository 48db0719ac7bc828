// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/win32_toolkit.h"

#include <algorithm>

#include "frontend/win32/dpi.h"
#include "platform/filesystem.h"
#include "platform/pixmap.h"
#include "platform/wide_text.h"

namespace velkorn::win32 {

namespace {

// Runs Velkorn's windows, buttons, log lists and file requesters on the Windows API, and turns
// window messages into a queue of events. Each gadget is a record in one map, found by a handle
// that also serves as the child control's id, so a message leads back to its record. Messages go
// through Dispatch and WindowProc to HandleMessage, which posts events that WaitEvent hands out
// one by one. During a run, AddRow and SetStatusText call KeepResponsive, so the window repaints
// although nobody waits for events. Positions are stored in design units and converted with the
// window's DPI.
constexpr const wchar_t* WindowClassName = L"VelkornLogWindow";
// How often a long run lets the window repaint.
constexpr std::uint64_t RepaintIntervalMs = 50;
// The longest path a requester returns (the system's limit for wide paths).
constexpr std::size_t RequesterPathChars = 32768;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = Instance();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The class takes a system colour as its index plus one, so that no colour looks like a null
  // brush.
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

// A requester filter in the Qt form ("Scripts (*.pat *.txt);;All (*)") or a
// bare pattern list ("*.pat") as the "description\0patterns\0...\0\0" list
// of the common dialogs; empty when there is no filter.
std::wstring FilterList(const std::string& filter) {
  if (filter.empty()) return {};
  std::wstring result;
  std::size_t start = 0;
  while (start <= filter.size()) {
    // Without a further ";;" the entry runs to the end. For "Scripts (*.pat *.txt);;All (*)" the
    // entries are 0 to 21 and 23 to 30; start then becomes 32, past the size of 30, and the loop
    // ends.
    const std::size_t end = std::min(filter.find(";;", start), filter.size());
    const std::string entry = filter.substr(start, end - start);
    if (!entry.empty()) {
      std::string patterns = entry;
      // The last pair of brackets holds the patterns, so a description may have brackets of its
      // own. An entry without a pair is its own pattern list.
      const std::size_t open = entry.rfind('('), close = entry.rfind(')');
      if (open != std::string::npos && close != std::string::npos && open < close) {
        patterns = entry.substr(open + 1, close - open - 1);
      }
      std::replace(patterns.begin(), patterns.end(), ' ', ';');
      // The null characters are added one at a time as characters; within a string literal they
      // would end the text early. The first entry above becomes its full text, a null,
      // "*.pat;*.txt" and a null.
      result += Widen(entry) + L'\0' + Widen(patterns) + L'\0';
    }
    start = end + 2;
  }
  // A filter of nothing but separators, such as ";;", has no entries and counts as no filter.
  if (result.empty()) return {};
  return result + L'\0';
}

// Compares the last four bytes with ASCII letters lowered, so "GAME.EXE" matches whatever the
// locale.
bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return extension == ".exe";
}

// The file types a requester offers: the request's own, else what a Windows
// user expects for a patch script or a patched executable (every file stays
// a choice); empty for all files.
std::wstring DialogFilter(const TFileRequest& request) {
  if (!request.filter.empty()) return FilterList(request.filter);
  if (request.kind == TRequestKind::OpenScript) return FilterList("Patch scripts (*.pat);;All files (*.*)");
  // A save request counts as one for an executable only by the name it proposes; other saves
  // without a filter offer all files.
  if (request.kind == TRequestKind::SaveFile && EndsWithExe(request.initialPath)) {
    return FilterList("Executables (*.exe);;All files (*.*)");
  }
  return {};
}

}  // namespace

TWin32Toolkit::TWin32Toolkit() {
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  // The list view and status bar classes must be registered before any window creates such a
  // control.
  InitCommonControlsEx(&controls);
  RegisterWindowClass(&TWin32Toolkit::WindowProc);
  lastRepaint = GetTickCount64();
}

TWin32Toolkit::~TWin32Toolkit() {
  for (auto& [handle, record] : gadgets) {
    if (record.kind == TKind::Window && record.hwnd) {
      // With the pointer cleared, the messages DestroyWindow sends go to the default procedure and
      // no longer reach HandleMessage. The child controls are destroyed along with their window,
      // so only windows are destroyed here.
      SetWindowLongPtrW(record.hwnd, GWLP_USERDATA, 0);
      DestroyWindow(record.hwnd);
    }
  }
  // The lists go after their windows, whose subclass procedures use them.
  for (auto& [handle, record] : gadgets) {
    // By now no control is left that draws with the window's font, so it can be deleted too.
    record.list.reset();
    if (record.font) DeleteObject(record.font);
  }
}

// Files the record under the next handle. A window names itself as its window, so SetFocus and
// ChangeDpi can treat it like any gadget. The creating methods read nextGadget beforehand to use
// it as control id, so nothing else may be registered between that and this call.
TGadget TWin32Toolkit::Register(TGadgetRecord record) {
  const TGadget handle = nextGadget++;
  if (record.kind == TKind::Window) record.window = handle;
  gadgets[handle] = std::move(record);
  return handle;
}

// A handle that is unknown or of another kind gives null, which callers take as nothing to do. The
// pointer is into the map, which keeps ownership.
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
  // Without a bar, or when it cannot be measured, the height is 0, so callers can subtract it
  // without a check.
  if (!window.statusBar || !GetWindowRect(window.statusBar, &box)) return 0;
  return box.bottom - box.top;
}

TGadget TWin32Toolkit::CreateWindow(const std::string& title, int /*x*/, int /*y*/, int client_width,
                                    int client_height) {
  // The position is not used: the window is centred.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const TGadget handle = nextGadget;  // the one Register gives it below
  // The size given here is provisional: the scale is read from the window once it exists, and
  // SetWindowPos below sets the final size. The handle is passed along because WM_NCCREATE arrives
  // before this call returns.
  HWND hwnd = CreateWindowExW(0, WindowClassName, Widen(title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                              client_width, client_height, nullptr, nullptr, Instance(),
                              reinterpret_cast<void*>(static_cast<INT_PTR>(handle)));
  if (!hwnd) return 0;
  TGadgetRecord record;
  record.kind = TKind::Window;
  record.hwnd = hwnd;
  record.dpi = WindowDpi(hwnd);
  record.font = CreateMessageFont(record.dpi);
  record.statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                                     0, 0, 0, hwnd, nullptr, Instance(), nullptr);
  if (record.font && record.statusBar)
    SendMessageW(record.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), FALSE);
  // On WM_SIZE the bar lays itself along the bottom of its parent. This comes after the font,
  // which affects its height, and before the height is measured.
  if (record.statusBar) SendMessageW(record.statusBar, WM_SIZE, 0, 0);
  const int status_height = StatusBarHeight(record);
  const UINT dpi = record.dpi;
  // The record is moved away here, so the height and DPI were copied first. It must be in the map
  // before the next line stores the toolkit pointer, as from then on messages look it up.
  Register(std::move(record));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A script dropped on the window runs there.
  DragAcceptFiles(hwnd, TRUE);

  // The size is the client area above the status bar; the frame goes around
  // it, and that inner part is what is centred on the work area.
  const int width = ToDevice(client_width, dpi), height = ToDevice(client_height, dpi);
  RECT frame{0, 0, width, height + status_height};
  AdjustFrame(frame, style, dpi);
  // The whole primary screen stands in when the monitor's work area cannot be read.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor))
    work = monitor.rcWork;
  // With a work area from 0 to 1920 and a width of 900, the inner part starts at 510; a frame.left
  // of -8 then puts the window itself at 502.
  const int inner_x = work.left + (work.right - work.left - width) / 2;
  const int inner_y = work.top + (work.bottom - work.top - height - status_height) / 2;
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
  return FromDevice(client.right - client.left, record->dpi);
}

int TWin32Toolkit::ClientHeight(TGadget window) {
  const TGadgetRecord* record = Find(window, TKind::Window);
  RECT client{};
  if (!record || !GetClientRect(record->hwnd, &client)) return 0;
  // A minimised window can have a client area lower than its status bar; the height is then 0
  // rather than negative.
  return FromDevice(std::max(static_cast<int>(client.bottom - client.top) - StatusBarHeight(*record), 0),
                    record->dpi);
}

TGadget TWin32Toolkit::CreateListBox(TGadget parent, int x, int y, int width, int height) {
  const TGadgetRecord* window = Find(parent, TKind::Window);
  if (!window) return 0;
  const TGadget handle = nextGadget;
  const UINT dpi = window->dpi;
  TLogList::TActions actions;
  // These callbacks hold the toolkit's pointer, so the list must not outlive it; the record owns
  // the list and the destructor releases it.
  actions.requestFile = [this](const TFileRequest& request) { return RequestFile(request); };
  actions.notify = [this](const std::string& text) { Notify(text); };
  // Posts the same event as F5, so a run asked for in the menu also starts from the event queue
  // and not inside the menu's handler.
  actions.runAgain = [this, parent] { Post({TEventKind::RunScript, parent}); };
  // Only the newest event in the queue is compared. If a button's event came in between, the
  // selection is posted again and the order of events is kept.
  actions.selectionChanged = [this, handle] {
    // One event for a burst: selecting all rows may report each of them.
    if (events.empty() || events.back().kind != TEventKind::Other || events.back().source != handle) {
      Post({TEventKind::Other, handle});
    }
  };
  // The corners are converted, not the width and height, so gadgets that share an edge in design
  // units share it in pixels whatever the rounding.
  const RECT box{ToDevice(x, dpi), ToDevice(y, dpi), ToDevice(x + width, dpi), ToDevice(y + height, dpi)};
  std::unique_ptr<TLogList> list = TLogList::Create(window->hwnd, handle, box, window->font, dpi, actions);
  if (!list) return 0;
  TGadgetRecord record;
  record.kind = TKind::ListBox;
  record.hwnd = list->Handle();
  record.window = parent;
  record.list = std::move(list);
  return Register(std::move(record));
}

TGadget TWin32Toolkit::CreateButton(TGadget parent, const std::string& text, int x, int y, int width,
                                    int height) {
  const TGadgetRecord* window = Find(parent, TKind::Window);
  if (!window) return 0;
  // As the control id, the handle comes back in the low word of WM_COMMAND, where HandleMessage
  // looks it up.
  const TGadget handle = nextGadget;
  const UINT dpi = window->dpi;
  HWND button =
      CreateWindowExW(0, L"BUTTON", Widen(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                      ToDevice(x, dpi), ToDevice(y, dpi), ToDevice(x + width, dpi) - ToDevice(x, dpi),
                      ToDevice(y + height, dpi) - ToDevice(y, dpi), window->hwnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(handle)), Instance(), nullptr);
  if (!button) return 0;
  if (window->font) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(window->font), FALSE);
  SetWindowSubclass(button, &TWin32Toolkit::ButtonProc, 1, 0);
  TGadgetRecord record;
  record.kind = TKind::Button;
  record.hwnd = button;
  record.window = parent;
  return Register(std::move(record));
}

void TWin32Toolkit::ClearRows(TGadget listbox) {
  if (TLogList* list = List(listbox)) list->Clear();
}

void TWin32Toolkit::RunStarted(const std::string& script) {
  for (auto& [handle, record] : gadgets) {
    // The path is made absolute first, so a script given by bare name still yields a folder.
    if (record.list) record.list->SetLogFolder(DirectoryPart(AbsolutePath(script)));
  }
}

// Records how far the gadget now stands from each edge of the client area, in design units, for
// Arrange to work from. Call it while the gadget and its window have their intended layout. In a
// client 600 wide, a gadget from 10 to 590 gets left 10, right 10 and width 580.
void TWin32Toolkit::SetAnchors(TGadget gadget, unsigned anchors) {
  const auto found = gadgets.find(gadget);
  if (found == gadgets.end() || found->second.kind == TKind::Window) return;
  TGadgetRecord& record = found->second;
  const TGadgetRecord* window = Find(record.window, TKind::Window);
  if (!window) return;
  RECT box{}, client{};
  GetWindowRect(record.hwnd, &box);
  // GetWindowRect gives screen coordinates; both corners are mapped into the parent's client area,
  // where the gadgets are placed.
  MapWindowPoints(nullptr, GetParent(record.hwnd), reinterpret_cast<POINT*>(&box), 2);
  GetClientRect(window->hwnd, &client);
  const int client_width = client.right, client_height = client.bottom - StatusBarHeight(*window);
  const UINT dpi = window->dpi;
  record.anchoring = {anchors,
                      FromDevice(box.left, dpi),
                      FromDevice(box.top, dpi),
                      FromDevice(client_width - box.right, dpi),
                      FromDevice(client_height - box.bottom, dpi),
                      FromDevice(box.right - box.left, dpi),
                      FromDevice(box.bottom - box.top, dpi)};
}

// Places the window's anchored gadgets anew from their recorded margins and the present client
// size, on each WM_SIZE and after a change of scale. Since it starts from the record and not from
// the last position, rounding does not add up over many resizes. Gadgets without anchors stay put.
void TWin32Toolkit::Arrange(TGadget window) {
  const TGadgetRecord* record = Find(window, TKind::Window);
  RECT client{};
  if (!record || !GetClientRect(record->hwnd, &client)) return;
  const int client_width = client.right, client_height = client.bottom - StatusBarHeight(*record);
  const UINT dpi = record->dpi;
  for (auto& [handle, gadget] : gadgets) {
    if (gadget.kind == TKind::Window || gadget.window != window || gadget.anchoring.anchors == 0) continue;
    // In device pixels, so the margins are the same on every side.
    const TAnchoring& a = gadget.anchoring;
    const TGadgetBox box =
        PlaceAnchored({a.anchors, ToDevice(a.left, dpi), ToDevice(a.top, dpi), ToDevice(a.right, dpi),
                       ToDevice(a.bottom, dpi), ToDevice(a.width, dpi), ToDevice(a.height, dpi)},
                      client_width, client_height);
    SetWindowPos(gadget.hwnd, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The column is fitted to the view's width, so this has to follow the move.
    if (gadget.list) gadget.list->FitColumn();
  }
}

void TWin32Toolkit::SetIconStrip(TGadget listbox, const std::string& url) {
  // Through the program's own pixmap loaders (its PNG decoder).
  if (TLogList* list = List(listbox)) list->SetIconStrip(velkorn::LoadPixmap(url));
}

void TWin32Toolkit::AddRow(TGadget listbox, const std::string& text, TSeverity severity) {
  TLogList* list = List(listbox);
  if (!list) return;
  // The row is only stored here; the view learns of it at the next PublishRows. Rows that come
  // faster than the repaint interval thus share one update.
  list->Append(text, severity);
  KeepResponsive();
}

void TWin32Toolkit::SetStatusText(TGadget window, const std::string& text) {
  const TGadgetRecord* record = Find(window, TKind::Window);
  if (!record || !record->statusBar) return;
  // SendMessageW returns only after the bar has handled the text, so the temporary wide string
  // lives long enough.
  SendMessageW(record->statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
  KeepResponsive();
}

std::string TWin32Toolkit::StatusText(TGadget window) const {
  const TGadgetRecord* record = Find(window, TKind::Window);
  if (!record || !record->statusBar) return {};
  // The low word is the length without the terminating null, the high word a drawing style. For
  // "Ready" that is 5: the buffer takes 6 characters, and the resize below drops the null again.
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
    // Remembered so that WM_ACTIVATE gives the focus back to this gadget; null when the window
    // itself was asked for.
    window->lastFocus = found->second.kind == TKind::Window ? nullptr : found->second.hwnd;
  }
  ::SetFocus(found->second.hwnd);
}

TLogList* TWin32Toolkit::List(TGadget listbox) const {
  const TGadgetRecord* record = Find(listbox, TKind::ListBox);
  return record ? record->list.get() : nullptr;
}

void TWin32Toolkit::PublishRows() {
  for (auto& [handle, record] : gadgets) {
    if (record.list) record.list->Publish();
  }
}

void TWin32Toolkit::KeepResponsive() {
  const std::uint64_t now = GetTickCount64();
  if (now - lastRepaint < RepaintIntervalMs) return;
  PublishRows();
  // Input waits for the message loop after the run, as the patcher reads no
  // events before then; paint, resize and close requests are handled now.
  MSG message;
  // The flags leave keyboard and mouse input in the queue, so Escape or F5 pressed during a run is
  // read by WaitEvent afterwards.
  while (PeekMessageW(&message, nullptr, 0, 0,
                      PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
    if (message.message == WM_QUIT) {
      // The message has been removed from the queue, so GetMessageW would not report it again; the
      // event carries it to WaitEvent.
      Post({TEventKind::Terminate, 0});
      break;
    }
    Dispatch(message);
  }
  // Read again after the painting, so the interval counts from its end and slow painting cannot
  // take up the whole run.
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
    // The property counts only if the top window's user data points to this toolkit; otherwise the
    // key is passed on as usual.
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
      // When the window itself has the focus there is no gadget to start from, hence null. If
      // there is nowhere to go, the key is dispatched normally.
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
  // Rows added since the last repaint would otherwise stay unseen while the program waits.
  PublishRows();
  // Queued events go out before any new message is fetched. A message need not yield an event, so
  // the loop goes on until one does.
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
  // The first visible window owns the box and is blocked while it is open; with none, the box has
  // no owner.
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
  // Closing the box or pressing Escape counts as Cancel and gives false.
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
  // Kept so the old text can be put back however the requester ends, also when it is cancelled.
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
    // The search for the last separator below knows only the backslash.
    std::replace(initial.begin(), initial.end(), L'/', L'\\');
    const DWORD attributes = GetFileAttributesW(initial.c_str());
    // A path to an existing folder opens that folder with no name filled in.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      folder = initial;
    } else {
      // The folder to open in, and the name filled in.
      const std::size_t slash = initial.rfind(L'\\');
      // "C:\games\demo.exe" gives the folder "C:\games\" and the name "demo.exe". A bare name
      // gives no folder, and the system chooses one.
      folder = slash == std::wstring::npos ? std::wstring() : initial.substr(0, slash + 1);
      const std::wstring name = slash == std::wstring::npos ? initial : initial.substr(slash + 1);
      // At most one character less than the buffer holds is copied, so the terminating null stays.
      std::copy_n(name.begin(), std::min(name.size(), path.size() - 1), path.begin());
    }
  }
  const std::wstring title = Widen(request.prompt);
  const std::wstring filter = DialogFilter(request);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = DialogOwner();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  // The buffer works both ways: it brings the proposed name in and takes the chosen path out. Like
  // the title, filter and folder strings, it must live until the dialog returns.
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // The current directory stays where it was: relative names of the script
  // are looked up against it.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  dialog.Flags |= request.IsSave() ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  const BOOL chosen = request.IsSave() ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // Cancelling and a failure of the dialog both give an empty string.
  if (!chosen) return {};
  return Narrow(path.data());
}

LRESULT CALLBACK TWin32Toolkit::ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR /*id*/, DWORD_PTR /*data*/) {
  // Return and Enter press the button too, as in a dialog (Space does by itself).
  if (message == WM_KEYDOWN && wparam == VK_RETURN) {
    // The same message a click sends, so HandleMessage posts the button's Action event either way.
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
    return 0;
  }
  // TranslateMessage makes this character from the key press already handled above; the button is
  // not to see it a second time.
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
  // The pointer is null until CreateWindow has registered the window and again once the destructor
  // clears it; in both spans the system's default handling applies.
  auto* toolkit = reinterpret_cast<TWin32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Read before the property is removed, so the last message still carries its handle.
  const auto window = static_cast<TGadget>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, L"VelkornGadget")));
  if (message == WM_NCDESTROY) RemovePropW(hwnd, L"VelkornGadget");
  if (!toolkit) return DefWindowProcW(hwnd, message, wparam, lparam);
  return toolkit->HandleMessage(window, hwnd, message, wparam, lparam);
}

LRESULT TWin32Toolkit::HandleMessage(TGadget window, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TGadgetRecord* record = Find(window, TKind::Window);
  switch (message) {
    case WM_SIZE:
      // The bar goes first, since Arrange subtracts its height from the client area.
      if (record && record->statusBar) SendMessageW(record->statusBar, WM_SIZE, 0, 0);
      Arrange(window);
      Post({TEventKind::Other, window});
      return 0;
    case WM_CLOSE:
      // The patcher decides; the window stays until the program ends.
      Post({TEventKind::WindowClose, window});
      // Returning without the default handling is what keeps the window, which would otherwise be
      // destroyed.
      return 0;
    case WM_DROPFILES: {
      // One .pat file runs in this window; anything else is not taken.
      auto* drop = reinterpret_cast<HDROP>(wparam);
      // This index asks for the number of files rather than a name.
      if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        std::wstring path(static_cast<std::size_t>(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
        path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
        // The name must be longer than the extension, and the case is ignored: "DEMO.PAT" is
        // taken.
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
      // A zero wparam means the session goes on after all, and nothing is posted.
      if (wparam) Post({TEventKind::Terminate, 0});
      return 0;
    case WM_ACTIVATE:
      // The focus comes back to the gadget that had it.
      if (record && LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a control inside this window is remembered. It may be destroyed before the window
        // is active again, hence the IsWindow test below.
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
      const auto listbox = static_cast<TGadget>(GetDlgCtrlID(reinterpret_cast<HWND>(wparam)));
      // The id alone could also match a child window that is no list of ours, so the window handle
      // is compared as well.
      if (TLogList* list = List(listbox); list && list->Handle() == reinterpret_cast<HWND>(wparam)) {
        list->ShowContextMenu(lparam);
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (TLogList* list = List(static_cast<TGadget>(header->idFrom));
          list && list->Handle() == header->hwndFrom) {
        // The list's answer goes back to the control, as some notifications depend on the result.
        return list->HandleNotify(header);
      }
      break;
    }
    case WM_DPICHANGED:
      if (record) {
        ChangeDpi(*record, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void TWin32Toolkit::ChangeDpi(TGadgetRecord& window, UINT dpi, const RECT& suggested) {
  // Set before anything is placed: the WM_SIZE that SetWindowPos sends below runs Arrange with
  // this value.
  window.dpi = dpi;
  HFONT font = CreateMessageFont(dpi);
  for (auto& [handle, gadget] : gadgets) {
    if (gadget.kind == TKind::Window || gadget.window != window.window) continue;
    if (gadget.list) {
      gadget.list->SetDpi(dpi, font);
    } else if (font) {
      SendMessageW(gadget.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
  }
  if (window.statusBar) {
    if (font) SendMessageW(window.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(window.statusBar, WM_SIZE, 0, 0);
  }
  if (font) {
    // The old font goes only now that the gadgets and the status bar have been given the new one.
    // If no new font could be made, the old one stays in the record.
    if (window.font) DeleteObject(window.font);
    window.font = font;
  }
  // The system's suggestion keeps the window's size in the new scale; the
  // WM_SIZE it brings places the gadgets.
  SetWindowPos(window.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // No WM_SIZE comes when the suggested size equals the present one, yet the margins still need
  // the new scale.
  Arrange(window.window);
}

}  // namespace velkorn::win32
