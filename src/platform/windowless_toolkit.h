// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The half of a toolkit that front ends without a window share (the console
// and the web module): the window and its gadgets are handles and nothing
// more, and after the script there is nothing to wait for. What they do
// show, rows and requesters, they implement themselves.

#include <string>

#include "platform/toolkit.h"

namespace velkorn {

class TWindowlessToolkit : public TToolkit {
 public:
  TGadget CreateWindow(const std::string& title, int x, int y, int client_width, int client_height) override;
  // The size the patcher asks for.
  int ClientWidth(TGadget window) override;
  int ClientHeight(TGadget window) override;
  TGadget CreateListBox(TGadget parent, int x, int y, int width, int height) override;
  TGadget CreateButton(TGadget parent, const std::string& text, int x, int y, int width, int height) override;
  void SetAnchors(TGadget gadget, unsigned anchors) override;
  void SetIconStrip(TGadget listbox, const std::string& url) override;
  void SetStatusText(TGadget window, const std::string& text) override;
  void SetFocus(TGadget gadget) override;
  // Ends the program once the script is done.
  TEvent WaitEvent() override;
  // A row with no place; front ends that show rows implement AddPlacedRow.
  void AddRow(TGadget listbox, const std::string& text, TSeverity severity) override;

 private:
  int nextGadget = 1;
};

}  // namespace velkorn
