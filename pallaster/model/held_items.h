// Items of a window's table worked on one after another with a nested message loop between them
// (a prompt, a dialog or a box for each), as when several files are dropped on one item or a group
// opens several of its items. A refresh inside such a loop replaces the window's entries, so that
// an index saved before it may name another item or none: HeldItems keeps each item's program
// handle with its index and answers where the item is now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

class HeldItems {
 public:
  // The items at `indexes` of the client's table as it is now (an index out of range holds none).
  HeldItems(vantry::Hwnd client, std::span<const int> indexes);

  size_t Count() const { return handles_.size(); }
  vantry::Hwnd Client() const { return held_.Client(); }
  // The window's table now; nullptr when the window has gone.
  ItemTable* Table() const { return held_.Table(); }
  // Where item n is now: its old index while no refresh has replaced the entries, else the index
  // of the entry with its handle; -1 when it (or the window) has gone.
  int IndexOf(size_t n);

 private:
  TableHandle held_;
  std::vector<uint32_t> handles_;
  std::vector<int> indexes_;
};

}  // namespace pallaster
