// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Receivers of issues: one text and a severity, shown as one log row.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/severity.h"
#include "platform/toolkit.h"

namespace velkorn {

class TIssueHandler {
 public:
  virtual ~TIssueHandler() = default;
  virtual int HandleIssue(const std::string& text, TSeverity severity, std::int32_t line) = 0;
};

// Appends issues to the message-log list box; the line is not shown.
class TIssueHandlerGUI final : public TIssueHandler {
 public:
  explicit TIssueHandlerGUI(TToolkit& toolkit_ref) : toolkit(toolkit_ref) {}
  int HandleIssue(const std::string& text, TSeverity severity, std::int32_t line) override;

  TGadget listbox = 0;  // 0 until the patcher binds it
  // Where a row of a line belongs (the patcher adds its current file).
  std::function<TRowPlace(std::int32_t line)> place;

 private:
  TToolkit& toolkit;
};

}  // namespace velkorn
