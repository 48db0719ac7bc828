// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_toolkit.h"

namespace velkorn::test {

// Stands in for a window system: gadget handles are plain numbers from one counter, output calls
// store what they are given in public records, and input calls take answers from the front of
// their queues. A dialog is recorded before its queue is looked at, so an unanswered one can be
// handed to the handler from the back of the list.
TGadget TScriptedToolkit::CreateWindow(const std::string& title, int, int, int, int) {
  windowTitle = title;
  return nextGadget++;
}
int TScriptedToolkit::ClientWidth(TGadget) { return 800; }
int TScriptedToolkit::ClientHeight(TGadget) { return 480; }
TGadget TScriptedToolkit::CreateListBox(TGadget, int, int, int, int) { return listbox = nextGadget++; }
TGadget TScriptedToolkit::CreateButton(TGadget, const std::string&, int, int, int, int) {
  return closeButton = nextGadget++;
}
void TScriptedToolkit::SetAnchors(TGadget, unsigned) {}
void TScriptedToolkit::ClearRows(TGadget) {
  rows.clear();
  ++clears;
}
void TScriptedToolkit::SetIconStrip(TGadget, const std::string& url) { iconStrip = url; }
// Rows keep the severity as its number, the one `--json` shows.
void TScriptedToolkit::AddRow(TGadget, const std::string& text, TSeverity severity) {
  rows.push_back({text, SeverityNumber(severity)});
}
void TScriptedToolkit::SetStatusText(TGadget, const std::string& text) { statusTexts.push_back(text); }
void TScriptedToolkit::SetFocus(TGadget gadget) { focus = gadget; }

void TScriptedToolkit::Unqueued() const {
  // The caller must have pushed its dialog just before, since back() needs a filled list. With a
  // null handler the dialog is simply cancelled.
  if (unqueuedHandler) unqueuedHandler(dialogs.back());
}

TEvent TScriptedToolkit::WaitEvent() {
  // With no events left the answer is Terminate, so a loop that stops on it ends without the test
  // queuing anything.
  if (events.empty()) return {TEventKind::Terminate, 0};
  const TEvent event = events.front();
  events.pop_front();
  return event;
}

void TScriptedToolkit::Notify(const std::string& text) {
  notices.push_back(text);
  dialogs.push_back({"notify", text, "", "", rows.size(), ""});
}

bool TScriptedToolkit::Confirm(const std::string& text) {
  // rows.size() places the dialog in the log: opened after three rows, it holds 3.
  dialogs.push_back({"confirm", text, "", "", rows.size(), ""});
  if (confirmAnswers.empty()) {
    Unqueued();
    return false;
  }
  const bool answer = confirmAnswers.front();
  confirmAnswers.pop_front();
  return answer;
}

std::string TScriptedToolkit::RequestFile(const TFileRequest& request) {
  dialogs.push_back({request.IsSave() ? "save" : "open", request.prompt, request.filter, request.initialPath,
                     rows.size(), request.reason});
  if (fileAnswers.empty()) {
    Unqueued();
    return "";
  }
  std::string answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

}  // namespace velkorn::test
