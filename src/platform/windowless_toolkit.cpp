// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowless_toolkit.h"

namespace velkorn {

// Answers the toolkit calls without showing anything: gadgets are just handles drawn from one
// counter, and the client area is fixed. WaitEvent reports Terminate at once, so an event loop
// ends instead of blocking.
TGadget TWindowlessToolkit::CreateWindow(const std::string&, int, int, int, int) { return nextGadget++; }
int TWindowlessToolkit::ClientWidth(TGadget) { return 800; }
int TWindowlessToolkit::ClientHeight(TGadget) { return 480; }
TGadget TWindowlessToolkit::CreateListBox(TGadget, int, int, int, int) { return nextGadget++; }
TGadget TWindowlessToolkit::CreateButton(TGadget, const std::string&, int, int, int, int) {
  return nextGadget++;
}
void TWindowlessToolkit::SetAnchors(TGadget, unsigned) {}
void TWindowlessToolkit::SetIconStrip(TGadget, const std::string&) {}
void TWindowlessToolkit::SetStatusText(TGadget, const std::string&) {}
void TWindowlessToolkit::SetFocus(TGadget) {}
TEvent TWindowlessToolkit::WaitEvent() { return {TEventKind::Terminate, 0}; }

void TWindowlessToolkit::AddRow(TGadget listbox, const std::string& text, TSeverity severity) {
  // TToolkit's own AddPlacedRow calls AddRow, so an override must take the row here, or the two
  // would call each other endlessly.
  AddPlacedRow(listbox, text, severity, {});
}

}  // namespace velkorn
