// Enumerating a window's children as a snapshot, and the save-application request to every program.
#include <map>
#include <memory>
#include <mutex>

#include "desktop_services.h"
#include "engine.h"
#include "vantry/desktop.h"
#include "vantry/frame.h"

namespace vantry {
namespace detail {
namespace {

// Keeps numbered snapshots of a window's children and walks them. BeginEnumWindows stores a
// snapshot under a fresh handle, GetNextWindow and EnumWindowCount look it up by that handle, and
// EndEnumWindows drops it; table and counter are touched under the one mutex. SaveAllApplications
// walks a snapshot of its own, outside the table.
struct Enumerations {
  std::mutex mu;
  std::map<Henum, std::unique_ptr<WindowEnumeration>> open;
  Henum next = 1;
};

Enumerations& Enums() { return Part<Enumerations>(); }

bool IsFrame(Hwnd hwnd) {
  ClassInfo info;
  return QueryClassInfo(QueryClassName(hwnd), info) && (info.style & CS_FRAME);
}

}  // namespace

}  // namespace detail

using namespace detail;

WindowEnumeration::WindowEnumeration(Hwnd parent) {
  valid_ = IsWindow(parent);
  if (valid_) windows_ = QueryChildren(parent);
}

Hwnd WindowEnumeration::Next() {
  // Windows gone since the snapshot are skipped, so 0 means the end of the list and not a gap in
  // it.
  while (next_ < windows_.size()) {
    Hwnd h = windows_[next_++];
    if (IsWindow(h)) return h;
  }
  return 0;
}

Henum BeginEnumWindows(Hwnd parent) {
  auto en = std::make_unique<WindowEnumeration>(parent);
  if (!en->Valid()) return 0;
  Enumerations& e = Enums();
  std::lock_guard lk(e.mu);
  Henum h = e.next++;
  e.open[h] = std::move(en);
  return h;
}

Hwnd GetNextWindow(Henum henum) {
  Enumerations& e = Enums();
  std::lock_guard lk(e.mu);
  auto it = e.open.find(henum);
  return it == e.open.end() ? 0 : it->second->Next();
}

size_t EnumWindowCount(Henum henum) {
  Enumerations& e = Enums();
  std::lock_guard lk(e.mu);
  auto it = e.open.find(henum);
  return it == e.open.end() ? 0 : it->second->Count();
}

bool EndEnumWindows(Henum henum) {
  Enumerations& e = Enums();
  std::lock_guard lk(e.mu);
  return e.open.erase(henum) > 0;
}

size_t SaveAllApplications() {
  size_t asked = 0;
  WindowEnumeration en(kDesktop);
  while (Hwnd h = en.Next()) {
    Hwnd target = h;
    // A frame with a client window hands the request to that client; without one the frame itself
    // gets it.
    if (IsFrame(h))
      if (Hwnd client = WindowFromID(h, FID_CLIENT)) target = client;
    SendMsg(target, VM_SAVEAPPLICATION);
    ++asked;
  }
  return asked;
}

}  // namespace vantry
