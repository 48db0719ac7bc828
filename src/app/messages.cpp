// SPDX-License-Identifier: GPL-3.0-or-later
// Issues of the patcher and the grouping of the messages that file images
// queue: each group becomes a header row naming the script line and one row
// per message.

#include "app/patcher.h"
#include "image/binary.h"

namespace velkorn {

int TPatcher::HandleIssue(const std::string& text, TSeverity severity) {
  AddRow(text, severity, 0);
  return 0;
}

void TPatcher::AddRow(const std::string& text, TSeverity severity, std::int32_t line) {
  toolkit.AddPlacedRow(listbox, text, severity, PlaceOfRow(line));
}

TRowPlace TPatcher::PlaceOfRow(std::int32_t line) const {
  TRowPlace place;
  place.line = line > 0 ? line : commandLine > 0 ? commandLine : ScriptLine();
  if (binary) place.file = io_name;
  return place;
}

int TPatcher::ProcessMessages(TBinary* image, std::int32_t line) {
  if (!messagelist) messagelist = std::make_shared<std::deque<std::string>>();
  if (line != lastline && !messagelist->empty()) MessagesToIssues();
  if (!image || !image->HasMessage()) return 0;
  lastline = line;
  while (image->HasMessage()) messagelist->push_back(image->GetMessage());
  return 0;
}

int TPatcher::MessagesToIssues() {
  // The group's rows belong to the line that raised its messages.
  AddRow("Binary reports issue(s) for script line " + std::to_string(lastline) + ":", TSeverity::Warning,
         lastline);
  while (messagelist && !messagelist->empty()) {
    std::string text = std::move(messagelist->front());
    messagelist->pop_front();
    for (char& c : text) {
      if (c == '\t' || c == '\n') c = ' ';
    }
    AddRow(text, TSeverity::ImageMessage, lastline);
  }
  return 0;
}

void TPatcher::ShowNotices(TBinary& image) {
  for (const std::string& text : image.TakeNotices()) toolkit.Notify(text);
}

int TPatcher::FlushMessages() {
  if (messagelist && !messagelist->empty()) MessagesToIssues();
  lastline = -1;
  return 0;
}

}  // namespace velkorn
