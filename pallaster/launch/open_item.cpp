#include "launch/open_item.h"

#include "startup/item_window.h"

namespace pallaster {

// Groups open their window; starting programs comes with the launch part.
void OpenItem(vantry::Hwnd window, ItemTable* table, int index, std::string_view) {
  if (!table) return;
  OpenGroupItem(window, index);
}

}  // namespace pallaster
