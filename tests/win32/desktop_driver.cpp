// SPDX-License-Identifier: GPL-3.0-or-later
// Drives a running velkorn.exe as a person would, for the desktop test and
// the Windows screenshot: it finds the program's windows, answers its boxes
// and requesters, reads the log and presses keys. Each step waits for what
// it needs, up to a deadline, and the driver fails when that passes.
//
//   desktop_driver STEP...   with STEP one of
//     confirm          press OK in the next box captioned "Velkorn v3.1"
//     cancel           press Cancel there
//     save NAME|-      answer the next save requester: NAME into the file
//                      name, or - to keep the one filled in; the question
//                      whether to replace a file is answered Yes
//     nosave           cancel the next save requester
//     open NAME        answer the next open requester with NAME (both print
//                      the file types the requester offers)
//     done             wait until the status bar says "Done."
//     rows             print every row as ICON<tab>TEXT (ICON -1 for none)
//     layout           print the client size, the gadgets and the focus
//     frame            print the window's place on the screen, frame included
//     resize W H       give the window a client area of W x H, then layout
//     return | space   press the key on the gadget that has the focus
//     key KEYS         type keys into the window, as from the keyboard:
//                      ctrl+, shift+ before a key (a-z, tab, return, up,
//                      f10)
//     clipboard        print the clipboard's text, each line as "clip: LINE"
//     tip ROW          rest the mouse on the row, print its tooltip as "tip: TEXT"
//     close            the window's close box

#include <windows.h>

#include <commctrl.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto StepTimeout = std::chrono::seconds(60);
const std::wstring BoxTitle = L"Velkorn v3.1";
const std::wstring LogTitleEnd = L" - Message Log";

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

std::wstring Widen(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

[[noreturn]] void Fail(const std::string& what) {
  std::printf("driver: %s\n", what.c_str());
  std::fflush(stdout);
  std::exit(1);
}

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return buffer;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetClassNameW(hwnd, buffer, 256);
  return buffer;
}

// Polls until the search finds a window.
HWND WaitFor(const std::string& what, const std::function<HWND()>& search) {
  const auto deadline = std::chrono::steady_clock::now() + StepTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND found = search()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Fail("timed out waiting for " + what);
}

std::vector<HWND> TopWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM list) {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND FindDialog(const std::function<bool(const std::wstring&)>& title_matches) {
  for (HWND hwnd : TopWindows()) {
    if (ClassOf(hwnd) == L"#32770" && title_matches(TextOf(hwnd))) return hwnd;
  }
  return nullptr;
}

HWND LogWindow() {
  return WaitFor("the log window", [] {
    for (HWND hwnd : TopWindows()) {
      const std::wstring title = TextOf(hwnd);
      if (title.size() > LogTitleEnd.size() && title.ends_with(LogTitleEnd)) return hwnd;
    }
    return HWND{};
  });
}

HWND Child(HWND parent, const wchar_t* class_name) {
  return FindWindowExW(parent, nullptr, class_name, nullptr);
}

void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The static text of a message box: its longest text child.
std::wstring BoxText(HWND box) {
  std::wstring text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == L"Static" && TextOf(child).size() > text.size()) text = TextOf(child);
  }
  return text;
}

void AnswerBox(int button) {
  HWND box = WaitFor("a box captioned " + Narrow(BoxTitle),
                     [] { return FindDialog([](const std::wstring& title) { return title == BoxTitle; }); });
  std::printf("box: %s\n", Narrow(BoxText(box)).c_str());
  Press(box, button);
  WaitFor("the box to close", [box] { return IsWindow(box) && IsWindowVisible(box) ? HWND{} : HWND{box}; });
}

// The file name box of a common file dialog: the edit field inside its
// combo box (cmb13), or the plain edit field (edt1) of older dialogs.
HWND FileNameEdit(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, 0x47C)) {
    HWND edit = nullptr;
    EnumChildWindows(
        combo,
        [](HWND child, LPARAM found) {
          if (ClassOf(child) != L"Edit") return TRUE;
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&edit));
    if (edit) return edit;
    if (ClassOf(combo) == L"Edit") return combo;
  }
  return GetDlgItem(dialog, 0x480);
}

// The file types a requester offers (its "Files of type" box, cmb1).
void PrintFileTypes(HWND dialog) {
  HWND types = GetDlgItem(dialog, 0x470);
  const int count = types ? static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0)) : 0;
  std::string shown;
  for (int entry = 0; entry < count; ++entry) {
    wchar_t text[256] = {};
    if (SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) >= 256) continue;
    SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
    shown += (entry > 0 ? " | " : "") + Narrow(text);
  }
  std::printf("types: %s\n", shown.c_str());
}

HWND SaveRequester() {
  return WaitFor("a save requester", [] {
    return FindDialog([](const std::wstring& title) { return title.starts_with(L"Save "); });
  });
}

void CancelSave() {
  HWND dialog = SaveRequester();
  std::printf("requester: %s\n", Narrow(TextOf(dialog)).c_str());
  Press(dialog, IDCANCEL);
  WaitFor("the requester to close",
          [dialog] { return IsWindow(dialog) && IsWindowVisible(dialog) ? HWND{} : dialog; });
}

void AnswerOpen(const std::string& name) {
  HWND dialog = WaitFor("an open requester", [] {
    return FindDialog([](const std::wstring& title) { return title.starts_with(L"Open "); });
  });
  HWND edit = WaitFor("the file name box", [dialog] { return FileNameEdit(dialog); });
  std::printf("requester: %s\n", Narrow(TextOf(dialog)).c_str());
  PrintFileTypes(dialog);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(name).c_str()));
  Press(dialog, IDOK);
  WaitFor("the requester to close",
          [dialog] { return IsWindow(dialog) && IsWindowVisible(dialog) ? HWND{} : dialog; });
}

void AnswerSave(const std::string& name) {
  HWND dialog = SaveRequester();
  const std::wstring title = TextOf(dialog);
  HWND edit = WaitFor("the file name box", [dialog] { return FileNameEdit(dialog); });
  std::printf("requester: %s\nfilled in: %s\n", Narrow(title).c_str(), Narrow(TextOf(edit)).c_str());
  PrintFileTypes(dialog);
  if (name != "-") SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(name).c_str()));
  Press(dialog, IDOK);
  // Either the requester closes, or it asks whether to replace the file.
  const auto deadline = std::chrono::steady_clock::now() + StepTimeout;
  while (IsWindow(dialog) && IsWindowVisible(dialog)) {
    if (std::chrono::steady_clock::now() > deadline) Fail("timed out waiting for the requester to close");
    for (HWND hwnd : TopWindows()) {
      if (hwnd != dialog && ClassOf(hwnd) == L"#32770" && GetDlgItem(hwnd, IDYES) &&
          GetWindow(hwnd, GW_OWNER) == dialog) {
        std::printf("replace: %s\n", Narrow(BoxText(hwnd)).c_str());
        Press(hwnd, IDYES);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void WaitDone() {
  HWND window = LogWindow();
  WaitFor("\"Done.\" in the status bar", [window] {
    HWND status = Child(window, STATUSCLASSNAMEW);
    return status && TextOf(status) == L"Done." ? status : HWND{};
  });
  std::printf("status: Done.\n");
}

// Memory in the program's process: list view messages carry pointers that
// only mean something there.
class TRemoteBuffer {
 public:
  TRemoteBuffer(HWND window, SIZE_T size) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    if (!process) Fail("cannot open the program's process");
    address = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    if (!address) Fail("cannot allocate in the program's process");
  }
  ~TRemoteBuffer() {
    VirtualFreeEx(process, address, 0, MEM_RELEASE);
    CloseHandle(process);
  }
  TRemoteBuffer(const TRemoteBuffer&) = delete;
  TRemoteBuffer& operator=(const TRemoteBuffer&) = delete;

  char* Address(SIZE_T offset = 0) const { return address + offset; }
  void Write(const void* data, SIZE_T count, SIZE_T offset = 0) const {
    WriteProcessMemory(process, address + offset, data, count, nullptr);
  }
  void Read(void* data, SIZE_T count, SIZE_T offset = 0) const {
    ReadProcessMemory(process, address + offset, data, count, nullptr);
  }

 private:
  HANDLE process = nullptr;
  char* address = nullptr;
};

HWND ListView() {
  HWND list = Child(LogWindow(), WC_LISTVIEWW);
  if (!list) Fail("no list view");
  return list;
}

void PrintRows() {
  HWND list = ListView();
  constexpr int TextChars = 4096;
  const TRemoteBuffer remote(list, sizeof(LVITEMW) + TextChars * sizeof(wchar_t));
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.pszText = reinterpret_cast<wchar_t*>(remote.Address(sizeof(LVITEMW)));
    item.cchTextMax = TextChars;
    remote.Write(&item, sizeof(item));
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Address()));
    std::vector<wchar_t> text(TextChars, L'\0');
    remote.Read(&item, sizeof(item));
    remote.Read(text.data(), TextChars * sizeof(wchar_t), sizeof(LVITEMW));
    text.back() = L'\0';
    std::printf("%d\t%s\n", item.iImage < 0 ? -1 : item.iImage, Narrow(text.data()).c_str());
  }
}

RECT InParent(HWND child) {
  RECT box{};
  GetWindowRect(child, &box);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&box), 2);
  return box;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void PrintLayout() {
  HWND window = LogWindow();
  RECT client{}, status = InParent(Child(window, STATUSCLASSNAMEW));
  GetClientRect(window, &client);
  std::printf("client: %ldx%ld\n", client.right, status.top);
  const struct {
    const char* label;
    const wchar_t* class_name;
  } gadgets[] = {{"list", WC_LISTVIEWW}, {"button", L"Button"}};
  for (const auto& gadget : gadgets) {
    const RECT box = InParent(Child(window, gadget.class_name));
    std::printf("%s: %ld,%ld %ldx%ld\n", gadget.label, box.left, box.top, box.right - box.left,
                box.bottom - box.top);
  }
  // The icon of the first row, the gap after it included: the icon strip
  // scaled to the window's DPI.
  RECT icon{LVIR_ICON, 0, 0, 0};
  HWND list = Child(window, WC_LISTVIEWW);
  if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) {
    const TRemoteBuffer remote(list, sizeof(icon));
    remote.Write(&icon, sizeof(icon));
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(remote.Address()));
    remote.Read(&icon, sizeof(icon));
    std::printf("icon: %ldx%ld\n", icon.right - icon.left, icon.bottom - icon.top);
  }
  HWND focus = FocusOf(window);
  std::printf("focus: %s \"%s\"\n", focus ? Narrow(ClassOf(focus)).c_str() : "none",
              focus ? Narrow(TextOf(focus)).c_str() : "");
}

void PrintFrame() {
  RECT box{};
  GetWindowRect(LogWindow(), &box);
  std::printf("frame: %ld,%ld %ldx%ld\n", box.left, box.top, box.right - box.left, box.bottom - box.top);
}

void Resize(int width, int height) {
  HWND window = LogWindow();
  RECT status = InParent(Child(window, STATUSCLASSNAMEW));
  RECT frame{0, 0, width, height + status.bottom - status.top};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PrintLayout();
}

// A key name as a virtual-key code; 0 for an unknown name.
WORD KeyCode(const std::string& name) {
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return static_cast<WORD>(name[0] - 'a' + 'A');
  const struct {
    const char* name;
    WORD code;
  } keys[] = {{"tab", VK_TAB},   {"return", VK_RETURN}, {"space", VK_SPACE},   {"up", VK_UP},
              {"down", VK_DOWN}, {"f10", VK_F10},       {"escape", VK_ESCAPE}, {"f5", VK_F5}};
  for (const auto& key : keys) {
    if (name == key.name) return key.code;
  }
  return 0;
}

void TypeKeys(const std::string& keys) {
  HWND window = LogWindow();
  SetForegroundWindow(window);
  std::vector<WORD> codes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = keys.find('+', start);
    const std::string name = keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    const WORD code = name == "ctrl" ? VK_CONTROL : name == "shift" ? VK_SHIFT : KeyCode(name);
    if (code == 0) Fail("unknown key \"" + name + "\"");
    codes.push_back(code);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  std::vector<INPUT> inputs;
  for (const WORD code : codes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    inputs.push_back(input);
  }
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *code;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void PrintClipboard() {
  if (!OpenClipboard(nullptr)) Fail("cannot open the clipboard");
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    std::printf("clip: %s\n", Narrow(text.substr(start, end - start)).c_str());
    start = end + 2;
  }
}

void PrintTip(int row) {
  HWND list = ListView();
  RECT box{LVIR_LABEL, 0, 0, 0};
  {
    const TRemoteBuffer remote(list, sizeof(box));
    remote.Write(&box, sizeof(box));
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.Address()));
    remote.Read(&box, sizeof(box));
  }
  POINT at{box.left + 40, (box.top + box.bottom) / 2};
  ClientToScreen(list, &at);
  SetForegroundWindow(LogWindow());
  const auto shown_tip = [] {
    for (HWND hwnd : TopWindows()) {
      if (ClassOf(hwnd) == TOOLTIPS_CLASSW && !TextOf(hwnd).empty()) return hwnd;
    }
    return HWND{};
  };
  // Come from outside the list, once the tip of any other row is gone.
  RECT list_box{};
  GetWindowRect(list, &list_box);
  SetCursorPos(list_box.right + 20, list_box.bottom + 20);
  WaitFor("the last tooltip to go", [&shown_tip] { return shown_tip() ? HWND{} : GetDesktopWindow(); });
  SetCursorPos(at.x, at.y);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &move, sizeof(move));
  HWND tip = WaitFor("a tooltip", shown_tip);
  std::printf("tip: %s\n", Narrow(TextOf(tip)).c_str());
}

void PressKey(WORD key) {
  HWND focus = FocusOf(LogWindow());
  if (!focus) Fail("no gadget has the focus");
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

int main(int argc, char** argv) {
  // Line feeds as they are, for the test that reads the output.
  _setmode(_fileno(stdout), _O_BINARY);
  // Sizes and places in the program's own device pixels: a driver that is
  // not DPI aware would be shown them scaled to 96 DPI.
  using TSetAwareness = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (const auto set_awareness = reinterpret_cast<TSetAwareness>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"user32"), "SetProcessDpiAwarenessContext")))) {
    set_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
  for (int index = 1; index < argc; ++index) {
    const std::string step = argv[index];
    if (step == "confirm") {
      AnswerBox(IDOK);
    } else if (step == "cancel") {
      AnswerBox(IDCANCEL);
    } else if (step == "save" && index + 1 < argc) {
      AnswerSave(argv[++index]);
    } else if (step == "open" && index + 1 < argc) {
      AnswerOpen(argv[++index]);
    } else if (step == "nosave") {
      CancelSave();
    } else if (step == "frame") {
      PrintFrame();
    } else if (step == "done") {
      WaitDone();
    } else if (step == "rows") {
      PrintRows();
    } else if (step == "layout") {
      PrintLayout();
    } else if (step == "resize" && index + 2 < argc) {
      const int width = std::atoi(argv[index + 1]), height = std::atoi(argv[index + 2]);
      index += 2;
      Resize(width, height);
    } else if (step == "return") {
      PressKey(VK_RETURN);
    } else if (step == "space") {
      PressKey(VK_SPACE);
    } else if (step == "key" && index + 1 < argc) {
      TypeKeys(argv[++index]);
    } else if (step == "tip" && index + 1 < argc) {
      PrintTip(std::atoi(argv[++index]));
    } else if (step == "clipboard") {
      PrintClipboard();
    } else if (step == "close") {
      PostMessageW(LogWindow(), WM_CLOSE, 0, 0);
    } else {
      Fail("unknown step \"" + step + "\"");
    }
    std::fflush(stdout);
  }
  return 0;
}
