// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A toolkit for tests: requesters and confirm boxes are answered from queues,
// and every row, status text, notice and dialog is recorded. A test that
// expects a cancel queues it ("" for a requester, false for a confirm box);
// a dialog that finds its queue empty is cancelled too, but first handed to
// the toolkit's unqueued-dialog handler, which by default fails the running
// test, naming the dialog.

#include <deque>
#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace velkorn::test {

struct TRow {
  std::string text;
  int severity = 0;  // the severity's number
  bool operator==(const TRow&) const = default;
};

struct TDialog {
  std::string kind;  // "open", "save", "confirm", "notify"
  std::string prompt;
  std::string filter;
  std::string initialPath;
  std::size_t rowsBefore = 0;  // rows added before the dialog opened
  std::string reason;          // why an open requester came up
};

class TScriptedToolkit final : public velkorn::TToolkit {
 public:
  using TUnqueuedHandler = void (*)(const TDialog& dialog);
  // Fails the running GoogleTest test on an unqueued dialog (defined beside
  // the tests, so that targets without GoogleTest can use the other one).
  TScriptedToolkit();
  // Fuzz targets and benchmarks choose what an unqueued dialog means.
  explicit TScriptedToolkit(TUnqueuedHandler handler) : unqueuedHandler(handler) {}

  TGadget CreateWindow(const std::string& title, int x, int y, int client_width, int client_height) override;
  int ClientWidth(TGadget window) override;
  int ClientHeight(TGadget window) override;
  TGadget CreateListBox(TGadget parent, int x, int y, int width, int height) override;
  TGadget CreateButton(TGadget parent, const std::string& text, int x, int y, int width, int height) override;
  void SetAnchors(TGadget gadget, unsigned anchors) override;
  void ClearRows(TGadget listbox) override;
  void RunStarted(const std::string& script) override { startedScripts.push_back(script); }
  void SetIconStrip(TGadget listbox, const std::string& url) override;
  void AddRow(TGadget listbox, const std::string& text, TSeverity severity) override;
  void SetStatusText(TGadget window, const std::string& text) override;
  void SetFocus(TGadget gadget) override;
  TEvent WaitEvent() override;
  void Notify(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string RequestFile(const TFileRequest& request) override;
  bool OffersSaveRetry() override { return offersSaveRetry; }

  // Answers, used in order.
  std::deque<std::string> fileAnswers;
  std::deque<bool> confirmAnswers;
  std::deque<TEvent> events;
  // Whether a failed save is offered again, as a desktop window does.
  bool offersSaveRetry = false;

  // Records.
  std::string windowTitle;
  std::vector<TRow> rows;
  std::vector<std::string> statusTexts;
  std::vector<TDialog> dialogs;
  std::vector<std::string> startedScripts;
  int clears = 0;  // ClearRows calls
  std::vector<std::string> notices;
  std::string iconStrip;
  TGadget focus = 0;
  TGadget listbox = 0;
  TGadget closeButton = 0;

 private:
  void Unqueued() const;

  TUnqueuedHandler unqueuedHandler;
  int nextGadget = 1;
};

}  // namespace velkorn::test
