/*
 * Stores function addresses in the context's seams; it has to run after the context is reset,
 * since a reset replaces them.
 */
#include "startup/seams.h"

#include "views/icon/icon_view.h"
#include "views/replaced_items.h"
#include "windows/item_window.h"

namespace pallaster {

void InstallSeams(StarterContext& sc) {
  sc.seams.createItemWindow = &CreateItemWindow;
  sc.seams.setTaskListTitle = &SetTaskListTitle;
  sc.seams.setReminimizePending = &SetReminimizePending;
  sc.seams.itemsReplaced = &ShowReplacedItems;
  sc.seams.titleChanged = &EmptyTitleWhereItWas;
}

}  // namespace pallaster
