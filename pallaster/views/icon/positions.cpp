// Saved icon positions ("IconPositions") and the auto-arrange setting ("AutoArrange") of a window,
// both under the window's application name: its group's title, or the caption for the group list.
#include <cstring>
#include <unordered_map>

#include "model/settings.h"
#include "profile/profile.h"
#include "common/command_ids.h"
#include "common/context.h"
#include "common/messages.h"
#include "vantry/frame.h"
#include "vantry/menu.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

// Writes icon places and the auto-arrange setting to the profile and reads them back. A place is
// the icon's centre across and the distance of its bottom edge below the workspace top, which
// makes it independent of scrolling and window height. SaveIconPositions writes items in chain
// order, and RestoreIconPositions rebuilds the chain from that order, so the stacking survives
// too. Both paths take the application name from AppNameOf, and the two must agree on it for a
// record to be found again.
constexpr std::string_view kPositionsKey = "IconPositions";
constexpr std::string_view kAutoArrangeKey = "AutoArrange";

// A block of TitleHeap, freed when it goes.
class TitleBlock {
 public:
  // A size of 0 still asks for one byte, so that a table without items is not taken for a failed
  // allocation.
  explicit TitleBlock(size_t size) : size_(size) {
    vantry::Heap* heap = Starter().titleHeap.get();
    data_ = heap ? static_cast<uint8_t*>(heap->Allocate(size ? size : 1)) : nullptr;
  }
  ~TitleBlock() {
    if (data_) Starter().titleHeap->Free(data_);
  }
  // Two copies would free the same block.
  TitleBlock(const TitleBlock&) = delete;
  TitleBlock& operator=(const TitleBlock&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  // Test the block with operator bool first: after a failed allocation the span would have a null
  // pointer but still the full size.
  std::span<uint8_t> Bytes() { return {data_, size_}; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

void CheckAutoArrange(vantry::Hwnd frame, bool on) {
  if (const vantry::Hwnd menu = vantry::FrameControl(frame, vantry::FID_MENU))
    vantry::CheckMenuItem(menu, kCmdAutoArrange, true, on);
}

}  // namespace

namespace icon {

std::string AppNameOf(vantry::Hwnd frame) {
  if (frame == Starter().groupListFrame) return Starter().caption;
  return GroupTitleOfFrame(frame);
}

}  // namespace icon

int RestoreIconPositions(vantry::Hwnd window, ItemTable& table, gpi::Ps& ps) {
  icon::ForgetGridRows(table);
  const StarterContext& sc = Starter();
  // Cleared before anything can fail, so the request for saved positions is used up whatever the
  // outcome.
  table.iconFlags &= static_cast<uint8_t>(~kIconUseSavedPositions);
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  const std::string app = icon::AppNameOf(frame);
  if (app.empty() || !sc.profile) return 0;
  const std::optional<uint32_t> size = sc.profile->QuerySize(app, kPositionsKey);
  if (!size || *size == 0) return 0;
  TitleBlock buffer(*size);
  if (!buffer) {
    ShowMessage(window, 217, MessageBoxStyle::Stop, nullptr);
    return 0;
  }
  const std::optional<size_t> got = sc.profile->ReadBinary(app, kPositionsKey, buffer.Bytes());
  if (!got) return 0;
  const std::vector<IconPosition> saved = ReadIconPositions(buffer.Bytes().first(std::min<size_t>(*got, *size)));

  const int32_t top = icon::ClientRect(window).yTop;
  std::vector<int32_t> placed;  // the new chain
  placed.reserve(table.count);
  std::unordered_map<uint32_t, int> byHandle;
  // Runs from the last item down so that the lowest index wins when items share a handle: with 2
  // and 5 alike, 5 is entered first and then replaced by 2.
  for (int i = table.count - 1; i >= 0; --i) byHandle[table.Entry(i).handle] = i;
  std::vector<bool> taken(table.count, false);
  icon::ExtentsScan scan(static_cast<size_t>(table.count));
  for (const IconPosition& p : saved) {
    const auto found = byHandle.find(p.handle);
    // A handle that occurs twice is used once.
    if (found == byHandle.end() || taken[found->second]) continue;
    const int i = found->second;
    taken[i] = true;
    placed.push_back(i);
    ItemEntry& e = table.Entry(i);
    // Measured first, because the placing below needs the icon's width and height.
    MeasureItem(e, ps, true);
    const int32_t iw = e.iconRect.Width(), ih = e.iconRect.Height();
    // For x = 100 and width 32 the icon spans 84 to 116, and saving gives (84 + 116) / 2 = 100
    // again.
    e.iconRect.xLeft = p.x - iw / 2;
    e.iconRect.xRight = e.iconRect.xLeft + iw;
    // y grows upwards in the window, while the record counts downwards: top 400 and p.y 72 put the
    // bottom edge at 328.
    e.iconRect.yBottom = top - p.y;
    e.iconRect.yTop = e.iconRect.yBottom + ih;
    // Centred on the saved place: left at x - width / 2.
    icon::PlaceTitle(e, p.x, 0, e.iconRect.yBottom - sc.borderHeight);
    scan.Add(e);
  }
  // Nothing in the record matched, so the chain and the extents are still as they were.
  if (placed.empty()) return 0;
  const icon::Extents ext = scan.Result();
  // The restored items first, in the record's order, then the rest in their old order.
  std::vector<int32_t> rest;
  // Gathered before the links are rewritten, since this walk follows them.
  icon::ForEachInChain(table, [&](int i) {
    if (!taken[i]) rest.push_back(i);
  });
  const bool remaining = !rest.empty();
  // link points to the slot that takes the next index, first the head and then each entry's next.
  // Placed {4, 1} and rest {0} give head 4, 4 to 1, 1 to 0, and 0 to -1.
  int32_t* link = &table.orderHead;
  for (const std::vector<int32_t>* part : {&placed, &rest})
    for (int32_t i : *part) {
      *link = i;
      link = &table.Entry(i).next;
    }
  *link = -1;
  table.iconRight = ext.right;
  table.iconScrollX = 0;
  table.iconTop = top;
  table.iconBottom = ext.bottom;
  table.iconScrollY = 0;
  // Called last, when the chain, extents and offsets already describe the restored items.
  if (remaining) PlaceNewIcons(window, table, ps);
  return 1;
}

void SaveIconPositions(vantry::Hwnd window, ItemTable* table) {
  if (!table) return;
  const StarterContext& sc = Starter();
  // Sized for one entry per item and allocated before the layout, so running out of memory leaves
  // the table untouched.
  TitleBlock buffer(static_cast<size_t>(table->count) * kIconPositionBytes);
  if (!buffer) {
    ShowMessage(window, 217, MessageBoxStyle::Stop, nullptr);
    return;
  }
  // A pending layout has to run first, or the record would hold places that are about to change.
  if (table->iconFlags & kIconLayoutNeeded) LayoutIcons(window, table, nullptr, true);
  std::vector<IconPosition> positions;
  positions.reserve(table->count);
  icon::ForEachInChain(*table, [&](int i) {
    const ItemEntry& e = table->Entry(i);
    // Adding the scroll offset turns the window position into a workspace one: an icon from 44 to
    // 76 at scroll 40 is saved as 60 + 40 = 100.
    const int32_t x = (e.iconRect.xLeft + e.iconRect.xRight) / 2 + table->iconScrollX;
    const int32_t y = table->iconTop - e.iconRect.yBottom;
    // The record's places are 16 bits. An item beyond them (far down a large group) is left out
    // rather than piled up at the edge: the next layout gives it the first free cell, which on a
    // grid is where it was.
    if (icon::Fits16(x) && icon::Fits16(y)) positions.push_back({e.handle, static_cast<int16_t>(x), static_cast<int16_t>(y)});
  });
  const std::vector<uint8_t> bytes = EncodeIconPositions(positions);
  std::copy(bytes.begin(), bytes.end(), buffer.Bytes().begin());
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  const std::string app = icon::AppNameOf(frame);
  // Only the encoded bytes are written, which can be fewer than the block holds when items were
  // left out.
  const bool ok = !app.empty() && sc.profile && sc.profile->WriteBinary(app, kPositionsKey, buffer.Bytes().first(bytes.size()));
  if (ok)
    SaveWindowPos(frame, nullptr);
  else
    ShowMessage(frame, 222, MessageBoxStyle::StopWithHelp, nullptr);
}

void ToggleAutoArrange(vantry::Hwnd frame, ItemTable* table) {
  if (!table) return;
  // The flag and the menu change before the write, so the new setting holds for this window even
  // if saving it fails.
  table->flags ^= kTableAutoArrange;
  const bool on = table->flags & kTableAutoArrange;
  CheckAutoArrange(frame, on);
  const std::string app = icon::AppNameOf(frame);
  const StarterContext& sc = Starter();
  if (app.empty() || !sc.profile || !sc.profile->WriteText(app, kAutoArrangeKey, on ? "Y" : "N"))
    ShowMessage(frame, 222, MessageBoxStyle::StopWithHelp, nullptr);
}

void ReadAutoArrange(vantry::Hwnd frame, ItemTable* table, const char* groupTitle) {
  if (!table) return;
  const StarterContext& sc = Starter();
  const std::string app = frame == sc.groupListFrame ? sc.caption : std::string(groupTitle ? groupTitle : "");
  std::string text = sc.profile && !app.empty() ? sc.profile->ReadText(app, kAutoArrangeKey, "") : std::string();
  // Longer text is cut to kAutoArrangeBytes - 1 characters before it is interpreted.
  if (text.size() > kAutoArrangeBytes - 1) text.resize(kAutoArrangeBytes - 1);
  const bool on = ReadAutoArrangeValue({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (on)
    table->flags |= kTableAutoArrange;
  else
    table->flags &= static_cast<uint16_t>(~kTableAutoArrange);
  CheckAutoArrange(frame, on);
}

}  // namespace pallaster
