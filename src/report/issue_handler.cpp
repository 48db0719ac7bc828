#include "report/issue_handler.h"

namespace velkorn {

int TIssueHandlerGUI::HandleIssue(const std::string& text, TSeverity severity, std::int32_t) {
  if (listbox != 0) toolkit.AddRow(listbox, text, severity);
  return 0;
}

}  // namespace velkorn
