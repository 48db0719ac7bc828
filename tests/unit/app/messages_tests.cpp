// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <deque>

#include "app/patcher.h"
#include "image/binary.h"
#include "support/run_helpers.h"

namespace velkorn::test {
namespace {

// An image whose queue the test fills directly.
class TQueueImage final : public TBinary {
 public:
  bool HasMessage() const override { return !queue.empty(); }
  std::string GetMessage() override {
    // front() needs a filled queue, so HasMessage has to be asked before each call.
    std::string text = queue.front();
    queue.pop_front();
    return text;
  }
  std::deque<std::string> queue;
};

// One queue is refilled under changing line numbers and the whole log compared at the end. Each
// script line gets one heading row, followed by its messages, in which a tab or a line feed has
// become a space.
TEST(TPatcherMessages, GroupsImageMessagesByScriptLine) {
  TScriptedToolkit toolkit;
  TPatcher patcher(toolkit);
  TQueueImage image;
  image.queue = {"first", "second\twith tab", "third\nwith lf"};
  patcher.ProcessMessages(&image, 7);
  patcher.ProcessMessages(&image, 7);  // nothing new
  image.queue = {"on ten"};
  patcher.ProcessMessages(&image, 10);
  patcher.ProcessMessages(&image, 11);  // another line without messages closes the group
  image.queue = {"eleven a", "eleven b"};
  patcher.ProcessMessages(&image, 11);
  patcher.FlushMessages();
  patcher.FlushMessages();  // nothing pending: no row
  // After a flush no group is open, which -1 stands for.
  EXPECT_EQ(patcher.PendingLine(), -1);
  EXPECT_EQ(Dump(toolkit.rows),
            "0|Binary reports issue(s) for script line 7:\n"
            "3|first\n"
            "3|second with tab\n"
            "3|third with lf\n"
            "0|Binary reports issue(s) for script line 10:\n"
            "3|on ten\n"
            "0|Binary reports issue(s) for script line 11:\n"
            "3|eleven a\n"
            "3|eleven b\n");
}

// Unlike image messages, issues keep their tabs and line feeds. The expected numbers are -1 for
// Plain, 0 for Warning and 2 for Note, and the 99 passed to the handler shows up nowhere in the
// row.
TEST(TPatcherMessages, IssuesKeepTheirTextAndSeverity) {
  TScriptedToolkit toolkit;
  TPatcher patcher(toolkit);
  patcher.HandleIssue("plain", TSeverity::Plain);
  patcher.HandleIssue("two\nlines\tand tab", TSeverity::Note);
  patcher.issueHandler->HandleIssue("from the tokenizer", TSeverity::Warning, 99);
  EXPECT_EQ(toolkit.rows,
            (std::vector<TRow>{{"plain", -1}, {"two\nlines\tand tab", 2}, {"from the tokenizer", 0}}));
}

// A handler made on its own has not been given a listbox, so the issue must vanish without a row.
TEST(TPatcherMessages, UnboundHandlerDropsIssues) {
  TScriptedToolkit toolkit;
  TIssueHandlerGUI handler(toolkit);
  handler.HandleIssue("dropped", TSeverity::Error, 1);
  EXPECT_TRUE(toolkit.rows.empty());
}

// Pins the state before a file is begun: -1 and null mean that no messages are pending. The
// constructor has by then set the icon strip.
TEST(TPatcherMessages, FreshPatcherState) {
  TScriptedToolkit toolkit;
  TPatcher patcher(toolkit);
  EXPECT_EQ(patcher.PendingLine(), -1);
  EXPECT_EQ(patcher.PendingMessages(), nullptr);
  EXPECT_EQ(patcher.binary, nullptr);
  EXPECT_EQ(patcher.io_position, 0);
  EXPECT_TRUE(patcher.PatchList.empty());
  // The flags are joined into one check, so a failure does not tell which of them was set.
  EXPECT_FALSE(patcher.gotToken || patcher.warned_patch || patcher.badversion || patcher.gotversion);
  EXPECT_EQ(toolkit.iconStrip, "incbin::icons.png");
  // This shared listbox is what the handler in the test above lacks.
  EXPECT_EQ(patcher.issueHandler->listbox, patcher.listbox);
}

}  // namespace
}  // namespace velkorn::test
