// Issues of the patcher and the grouping of the messages that file images
// queue: each group becomes a header row naming the script line and one row
// per message.

#include "app/patcher.h"
#include "image/binary.h"

namespace velkorn {

int TPatcher::HandleIssue(const std::string& text, TSeverity severity) {
  toolkit.AddRow(listbox, text, severity);
  return 0;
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
  HandleIssue("Binary reports issue(s) for script line " + std::to_string(lastline) + ":", TSeverity::Warning);
  while (messagelist && !messagelist->empty()) {
    std::string text = std::move(messagelist->front());
    messagelist->pop_front();
    for (char& c : text) {
      if (c == '\t' || c == '\n') c = ' ';
    }
    HandleIssue(text, TSeverity::ImageMessage);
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
