// The layers of Pallaster call downward only (docs/architecture.md). Where a lower layer must
// reach an upper one (a refresh that opens the window of a group just made, an open that makes a
// group window, an arrangement that minimizes the group list window), it asks through one of these,
// which start-up fills from the upper layers (InstallSeams, startup/seams.cpp) before the first
// window is made. Until then each does nothing and makes no window.
#pragma once

#include <cstdint>
#include <string_view>

#include "vantry/vantry.h"

namespace pallaster {

struct ItemEntry;

struct LayerSeams {
  // windows/: makes the window of a group (CreateItemWindow); answers the frame, 0 on failure.
  vantry::Hwnd (*createItemWindow)(uint32_t handle, const char* name, uint32_t* out) =
      [](uint32_t, const char*, uint32_t*) -> vantry::Hwnd { return 0; };
  // windows/: retitles a task-list entry (SetTaskListTitle).
  void (*setTaskListTitle)(uint32_t entry, std::string_view title) = [](uint32_t, std::string_view) {};
  // windows/: the next move of the minimized group list window puts its icon at the lower right
  // corner (SetReminimizePending).
  void (*setReminimizePending)(bool pending) = [](bool) {};
  // views/: a refresh replaced the client's items; its view lays them out and shows them again
  // (ShowReplacedItems).
  void (*itemsReplaced)(vantry::Hwnd client) = [](vantry::Hwnd) {};
  // views/: a refresh gave an item a new title; its Icon view title rectangle becomes empty where the
  // old title was (EmptyTitleWhereItWas).
  void (*titleChanged)(const ItemEntry& old, ItemEntry& now) = [](const ItemEntry&, ItemEntry&) {};
};

}  // namespace pallaster
