// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velkorn {
namespace {

// Handing itself to the base as template argument gives TEntry the First() and Next() used below.
class TEntry : public TRegistered<TEntry> {
 public:
  explicit TEntry(char entry_name) : name(entry_name) {}
  virtual ~TEntry() = default;
  char name;
};

// Follows the list until Next() gives null; an empty list gives "".
std::string Names() {
  std::string names;
  for (const TEntry* entry = TEntry::First(); entry; entry = entry->Next()) names += entry->name;
  return names;
}

TEST(TRegistered, ListsTheLivingEntriesNewestFirst) {
  EXPECT_EQ(Names(), "");
  TEntry a('a');
  auto b = std::make_unique<TEntry>('b');
  {
    TEntry c('c');
    EXPECT_EQ(Names(), "cba");
    // Its neighbours c and a must be joined, or the walk would reach a destroyed entry.
    b.reset();  // from the middle
    EXPECT_EQ(Names(), "ca");
  }
  EXPECT_EQ(Names(), "a");
  TEntry d('d');
  EXPECT_EQ(Names(), "da");
}

}  // namespace
}  // namespace velkorn
