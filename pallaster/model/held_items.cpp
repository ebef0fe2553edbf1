#include "model/held_items.h"

#include <unordered_map>

namespace pallaster {

HeldItems::HeldItems(vantry::Hwnd client, std::span<const int> indexes) : held_(client) {
  const ItemTable* t = held_.Table();
  handles_.reserve(indexes.size());
  indexes_.reserve(indexes.size());
  for (const int i : indexes) {
    const bool valid = t && i >= 0 && i < t->count;
    handles_.push_back(valid ? t->Entry(i).handle : 0);
    indexes_.push_back(valid ? i : -1);
  }
}

int HeldItems::IndexOf(size_t n) {
  if (n >= indexes_.size()) return -1;
  const ItemTable* t = held_.Table();
  if (!t) return -1;
  if (!held_.SameItems()) {
    // Every item is found again once per rebuild, so that a long run stays linear.
    std::unordered_map<uint32_t, int> now;
    now.reserve(static_cast<size_t>(t->count));
    for (int i = t->count - 1; i >= 0; --i) now[t->Entry(i).handle] = i;  // the first one wins
    for (size_t k = 0; k < handles_.size(); ++k) {
      const auto found = indexes_[k] >= 0 ? now.find(handles_[k]) : now.end();
      indexes_[k] = found == now.end() ? -1 : found->second;
    }
    held_ = TableHandle(held_.Client());
  }
  return indexes_[n];
}

}  // namespace pallaster
