// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/patcher.h"

#include "catalogue/catalogue.h"
#include "image/binary.h"
#include "script/parser.h"

namespace velkorn {

// Sets up the window and catalogue of a patch run and waits for the user once the script is done.
// A first run builds the window; a later one takes over the earlier patcher's gadget handles and
// clears the rows. Both bind a new issue handler last, since it copies the list box handle and
// needs that to be set. ShowLoop returns when the window is closed or a script is chosen, and
// leaves the choice in nextScript.
TPatcher::TPatcher(TToolkit& toolkit_ref) : toolkit(toolkit_ref), ini(LoadCatalogue()) {
  BuildWindow();
  BindIssueHandler();
}

TPatcher::TPatcher(TToolkit& toolkit_ref, const TPatcher& earlier)
    : toolkit(toolkit_ref),
      ini(LoadCatalogue()),
      win(earlier.win),
      listbox(earlier.listbox),
      closebutton(earlier.closebutton) {
  toolkit.ClearRows(listbox);
  toolkit.SetStatusText(win, "Parsing patch script...");
  BindIssueHandler();
}

TPatcher::~TPatcher() = default;

void TPatcher::BuildWindow() {
  win = toolkit.CreateWindow(ApplicationTitle() + " - Message Log", 0, 0, 800, 480);
  const int width = toolkit.ClientWidth(win);
  const int height = toolkit.ClientHeight(win);
  listbox = toolkit.CreateListBox(win, 5, 5, width - 10, height - 40);
  // With a client height of 480 the list box spans 5 to 445 and the button 450 to 475, so 5 pixels
  // stay free around each.
  closebutton = toolkit.CreateButton(win, "Close", 5, height - 30, width - 10, 25);
  toolkit.SetAnchors(listbox, AnchorLeft | AnchorTop | AnchorRight | AnchorBottom);
  toolkit.SetAnchors(closebutton, AnchorLeft | AnchorRight | AnchorBottom);
  toolkit.SetIconStrip(listbox, "incbin::icons.png");
  toolkit.SetStatusText(win, "Parsing patch script...");
}

void TPatcher::BindIssueHandler() {
  issueHandler = std::make_shared<TIssueHandlerGUI>(toolkit);
  issueHandler->listbox = listbox;
  // The lambda holds a bare `this`: the handler must not place rows after this patcher is
  // destroyed, even if another owner keeps it alive.
  issueHandler->place = [this](std::int32_t line) { return PlaceOfRow(line); };
}

int TPatcher::ShowLoop() {
  // Cleared first, so that a plain close leaves "" and no script from an earlier loop.
  nextScript.clear();
  toolkit.SetStatusText(win, "Done.");
  toolkit.SetFocus(closebutton);
  for (;;) {
    const TEvent event = toolkit.WaitEvent();
    switch (event.kind) {
      case TEventKind::None:
      case TEventKind::Terminate:
      case TEventKind::WindowClose: return 0;
      case TEventKind::Action:
        if (event.source == closebutton) return 0;
        break;
      case TEventKind::Other: break;
      case TEventKind::RunScript:
        // An event without a script means this run's own script again; when that is empty too, the
        // loop goes on waiting.
        nextScript = event.script.empty() ? scriptPath : event.script;
        if (!nextScript.empty()) return 0;
        break;
    }
  }
}

}  // namespace velkorn
