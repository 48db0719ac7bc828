// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/issue_handler.h"

namespace velkorn {

int TIssueHandlerGUI::HandleIssue(const std::string& text, TSeverity severity, std::int32_t line) {
  // Rows are dropped while no list box is bound. With no `place` set, the row still carries its
  // line number, but no file.
  if (listbox != 0) toolkit.AddPlacedRow(listbox, text, severity, place ? place(line) : TRowPlace{line, {}});
  return 0;
}

}  // namespace velkorn
