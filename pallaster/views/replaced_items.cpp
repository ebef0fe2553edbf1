#include "views/replaced_items.h"

#include "model/itemtable.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"

namespace pallaster {

void ShowReplacedItems(vantry::Hwnd client) {
  ItemTable* table = TableOfClient(client);
  if (!table) return;
  // The Icon view keeps where its items are and places only the new ones.
  if (table->viewMode == kViewIcon) LayoutIcons(client, table, nullptr, false);
  vantry::InvalidateRect(client, nullptr, false);
  if (table->viewMode == kViewName || table->viewMode == kViewText) {
    // The list's scroll range and focus frame follow the new items.
    ShowFocusFrame(client, *table);
    UpdateScrollBar(client, *table);
  }
}

}  // namespace pallaster
