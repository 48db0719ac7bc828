// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A list of objects that belong to it for as long as they live, newest
// first, such as the loaders of a kind of image. Entries derive from
// TRegistered<TEntry>; the list needs no allocation and no owner.
// Registration is for start-up: the list is not guarded against threads.

namespace velkorn {

template <typename TEntry>
class TRegistered {
 public:
  TRegistered(const TRegistered&) = delete;
  TRegistered& operator=(const TRegistered&) = delete;

  // The newest entry, null when there is none.
  static TEntry* First() { return Entry(first); }
  // The entry registered before this one, null at the end of the list.
  TEntry* Next() const { return Entry(next); }

 protected:
  // Puts the entry at the head of the list.
  TRegistered() : next(first) { first = this; }
  // Takes the entry out of the list, wherever it stands.
  ~TRegistered() {
    for (TRegistered** link = &first; *link; link = &(*link)->next) {
      if (*link == this) {
        *link = next;
        break;
      }
    }
  }

 private:
  // The links are kept as this base: an entry is only turned into the
  // derived type once it is fully constructed, when it is handed out.
  static TEntry* Entry(TRegistered* link) { return link ? static_cast<TEntry*>(link) : nullptr; }

  inline static TRegistered* first = nullptr;
  TRegistered* next = nullptr;
};

}  // namespace velkorn
