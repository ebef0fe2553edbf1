// What the control and dialog sources share: per-window state kept outside the window data, the
// dialog font, 3-D edges, mnemonic texts and notifications to the owner.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "gpi/gpi.h"
#include "vantry/controls.h"
#include "vantry/dialog.h"
#include "vantry/vantry.h"

namespace vantry::detail {

// State objects of the windows of one class, by handle (one such table per engine, see Part). A shared pointer keeps the state alive for a
// procedure that is still running when its window is destroyed underneath it.
template <class T>
class WindowStates {
 public:
  std::shared_ptr<T> Create(Hwnd hwnd) {
    auto s = std::make_shared<T>();
    std::lock_guard lk(mu_);
    map_[hwnd] = s;
    return s;
  }
  std::shared_ptr<T> Get(Hwnd hwnd) {
    std::lock_guard lk(mu_);
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second;
  }
  void Erase(Hwnd hwnd) {
    std::lock_guard lk(mu_);
    map_.erase(hwnd);
  }

 private:
  std::mutex mu_;
  std::unordered_map<Hwnd, std::shared_ptr<T>> map_;
};

// The font of dialogs and controls (8-point Helv), made once for each engine.
std::shared_ptr<const gpi::Font> DialogFont();
// A presentation space for painting a control: BeginPaint with the dialog font selected.
gpi::Ps BeginControlPaint(Hwnd hwnd, Rect& bounds);

// A raised (pushed=false) or sunken 3-D edge one pel wide just inside r.
void DrawEdge(gpi::Ps& ps, const Rect& r, bool sunken);
// A dotted focus frame just inside r.
void DrawFocusFrame(gpi::Ps& ps, const Rect& r);

// Texts with a mnemonic: "~" marks the character after it ("~~" is a literal tilde).
std::string StripMnemonic(std::string_view text);
// The mnemonic character (lower case ASCII), 0 when the text has none.
char MnemonicOf(std::string_view text);
// Draws a text with its mnemonic underlined, left, centred or right in r and vertically centred.
void DrawMnemonicText(gpi::Ps& ps, std::string_view text, const Rect& r, gpi::ColorValue fg, uint32_t align);

// Tells the owner: VM_CONTROL(id, code) with the control as mp2.
MResult NotifyOwner(Hwnd control, uint16_t code);
// The window that gets a control's notices: the owner, else the parent.
Hwnd NoticeTarget(Hwnd control);

// The text of a VM_SETTEXT message.
inline std::string_view SetTextParam(MParam mp1, MParam mp2) {
  return mp1 ? std::string_view(reinterpret_cast<const char*>(mp1), static_cast<size_t>(mp2)) : std::string_view();
}


inline gpi::ColorValue Sys(SysColor c) { return SysColorValue(c); }

// List model shared by list boxes and combination boxes.
struct ListItem {
  std::string text;
  MParam handle = 0;
};

}  // namespace vantry::detail

namespace vantry::detail {

// The controls of the group that holds `control`: from the nearest sibling at or before it with
// WS_GROUP up to the next one with WS_GROUP, in the dialog's order.
std::vector<Hwnd> GroupOf(Hwnd control);
// A filled disc of the given diameter with its lower-left bounding corner at `at`.
void FillDisc(gpi::Ps& ps, Point at, int32_t diameter, gpi::ColorValue c);

}  // namespace vantry::detail
