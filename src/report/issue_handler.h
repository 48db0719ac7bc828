#pragma once

// Receivers of issues: one text and a severity, shown as one log row.
// Severities, also the icon index of the row: -1 plain row, 0 warning,
// 1 error, 2 note, 3 a message raised by a file image.

#include <cstdint>
#include <string>

#include "platform/toolkit.h"

namespace velkorn {

namespace severity {
inline constexpr std::int32_t Plain = -1;
inline constexpr std::int32_t Warning = 0;
inline constexpr std::int32_t Error = 1;
inline constexpr std::int32_t Note = 2;
inline constexpr std::int32_t ImageMessage = 3;
}  // namespace severity

class TIssueHandler {
 public:
  virtual ~TIssueHandler() = default;
  virtual int HandleIssue(const std::string& text, std::int32_t severity, std::int32_t line) = 0;
};

// Appends issues to the message-log list box; the line is not shown.
class TIssueHandlerGUI final : public TIssueHandler {
 public:
  explicit TIssueHandlerGUI(TToolkit& toolkit_ref) : toolkit(toolkit_ref) {}
  int HandleIssue(const std::string& text, std::int32_t severity, std::int32_t line) override;

  TGadget listbox = 0;  // 0 until the patcher binds it

 private:
  TToolkit& toolkit;
};

}  // namespace velkorn
