// What the engine keeps for each frame beside its window record.
#pragma once

#include <memory>

#include "gpi/icon.h"
#include "vantry/frame.h"

namespace vantry::detail {

struct FrameData {
  uint32_t fcf = 0;
  std::unique_ptr<Heap> heap;
  const AccelTable* accel = nullptr;
  gpi::IconPtr ownedIcon;           // the icon loaded from the resources
  const gpi::Icon* icon = nullptr;  // the icon shown when minimized (the owned one or one set later)
  enum class Track { None, Move, Size } track = Track::None;
  int edges = 0;
  Point trackStart;
  Swp startPos;
  Hwnd trackCapture = 0;
};

struct FrameLayout {
  Rect sysMenu, titleBar, minMax, menu, vScroll, hScroll, client;
};

FrameData* FrameDataOf(Hwnd frame);
int32_t FrameBorder(uint32_t fcf);
FrameLayout ComputeFrameLayout(Hwnd frame, Size size);
void LayoutFrame(Hwnd frame);

}  // namespace vantry::detail
