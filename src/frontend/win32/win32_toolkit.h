// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The toolkit on the Win32 API. Gadgets are child windows named by handles
// (the handle is also the control ID); the events the patcher waits for are
// queued by the window procedure and handed out by WaitEvent, which runs the
// message loop until one is there. The list box is a TLogList. Requesters
// and message boxes are the system's modal dialogs. Positions and sizes
// are pixels at 96 DPI, scaled to the DPI of the window's monitor.

#include "frontend/win32/win32_api.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/win32/log_list.h"
#include "platform/toolkit.h"

namespace velkorn::win32 {

class TWin32Toolkit final : public TToolkit {
 public:
  TWin32Toolkit();
  ~TWin32Toolkit() override;
  TWin32Toolkit(const TWin32Toolkit&) = delete;
  TWin32Toolkit& operator=(const TWin32Toolkit&) = delete;

  TGadget CreateWindow(const std::string& title, int x, int y, int client_width, int client_height) override;
  int ClientWidth(TGadget window) override;
  int ClientHeight(TGadget window) override;
  TGadget CreateListBox(TGadget parent, int x, int y, int width, int height) override;
  TGadget CreateButton(TGadget parent, const std::string& text, int x, int y, int width, int height) override;
  void ClearRows(TGadget listbox) override;
  // "Save log as..." starts in the script's folder.
  void RunStarted(const std::string& script) override;
  void SetAnchors(TGadget gadget, unsigned anchors) override;
  void SetIconStrip(TGadget listbox, const std::string& url) override;
  void AddRow(TGadget listbox, const std::string& text, TSeverity severity) override;
  void SetStatusText(TGadget window, const std::string& text) override;
  void SetFocus(TGadget gadget) override;
  // Runs the message loop until a close request (also Escape), a button
  // press, a request to run a script (F5, "Run again", a dropped .pat file),
  // another window event (Other) or the end of the session (Terminate).
  TEvent WaitEvent() override;
  void Notify(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string RequestFile(const TFileRequest& request) override;
  // A save that failed is offered again, so another folder can be chosen.
  bool OffersSaveRetry() override { return true; }

  // The window behind a handle (null for an unknown one), for the program's
  // own use and for tests.
  HWND Handle(TGadget gadget) const;
  std::string StatusText(TGadget window) const;
  // The log list of a list box; null for no list box.
  TLogList* List(TGadget listbox) const;

 private:
  enum class TKind { Window, ListBox, Button };
  struct TGadgetRecord {
    TKind kind = TKind::Window;
    HWND hwnd = nullptr;
    TGadget window = 0;  // the window a child belongs to; its own handle for a window
    // Windows: the status bar, the child that last had the focus, the DPI
    // of the monitor and the font at that DPI (the children use it too).
    HWND statusBar = nullptr;
    HWND lastFocus = nullptr;
    UINT dpi = 96;
    HFONT font = nullptr;
    // List boxes.
    std::unique_ptr<TLogList> list;
    // Anchoring: the edges and the distances to them when it was set, at 96 DPI.
    TAnchoring anchoring;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                     DWORD_PTR data);
  LRESULT HandleMessage(TGadget window, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The window moved to a monitor of another scale: new font, new sizes.
  void ChangeDpi(TGadgetRecord& window, UINT dpi, const RECT& suggested);

  TGadget Register(TGadgetRecord record);
  TGadgetRecord* Find(TGadget gadget, TKind kind);
  const TGadgetRecord* Find(TGadget gadget, TKind kind) const;
  int StatusBarHeight(const TGadgetRecord& window) const;
  void Arrange(TGadget window);
  void Post(TEvent event);
  // Handles one message from the queue; Tab moves between the gadgets.
  void Dispatch(MSG& message);
  void PublishRows();
  // Repaints now and then during a long run, so the window does not look hung.
  void KeepResponsive();
  HWND DialogOwner() const;
  std::string AskForFile(const TFileRequest& request);

  std::map<TGadget, TGadgetRecord> gadgets;
  TGadget nextGadget = 1;
  std::deque<TEvent> events;
  std::uint64_t lastRepaint = 0;
};

}  // namespace velkorn::win32
