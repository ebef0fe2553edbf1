// Painting the Icon view: items in order-chain order, earlier ones kept above later ones by
// clipping, and only where an item overlaps another.
#include <string_view>

#include "gpi/text.h"
#include "common/context.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

constexpr int kTitleLines = 2;

gpi::ColorValue Sys(vantry::SysColor c) { return vantry::SysColorValue(c); }

}  // namespace

gpi::Rect ItemArea(const ItemEntry& e) { return gpi::Union(e.iconRect, TitleRect(e)); }

void DrawTitle(gpi::Ps& ps, const ItemEntry& e, bool highlighted) {
  const StarterContext& sc = Starter();
  const gpi::ColorValue fg = Sys(highlighted ? vantry::SysColor::HighlightForeground : vantry::SysColor::WindowText);
  const gpi::ColorValue bg = Sys(highlighted ? vantry::SysColor::HighlightBackground : vantry::SysColor::Window);
  const gpi::Rect& r = TitleRect(e);
  if (r.Empty()) return;
  gpi::FillRect(ps, r, bg);
  const int32_t lh = Metrics().lineHeight;
  gpi::Rect line{r.xLeft + sc.borderWidth, r.yTop - lh, r.xRight - sc.borderWidth, r.yTop};
  std::string_view rest = e.title ? std::string_view(e.title) : std::string_view();
  for (int n = 0; n < kTitleLines && !rest.empty(); ++n) {
    const size_t drawn = gpi::DrawText(ps, rest, line, fg, bg, gpi::kTextCenter | gpi::kTextWordBreak);
    if (drawn == 0) break;
    rest.remove_prefix(std::min(drawn, rest.size()));
    line = line.Offset(0, -lh);
  }
}

void DrawItem(gpi::Ps& ps, const ItemEntry& e, bool highlighted) {
  if (gpi::IconPtr shown = EntryIcon(e)) gpi::DrawIcon(ps, {e.iconRect.xLeft, e.iconRect.yBottom}, *shown);
  DrawTitle(ps, e, highlighted);
}

void PaintIcons(const ItemTable& table, gpi::Ps& ps, const gpi::Rect& area) {
  gpi::FillRect(ps, area, Sys(vantry::SysColor::Window));
  const gpi::Size most = Metrics().titleMost;
  const icon::ChainSpan span = icon::ChainSpanMeeting(table, area);
  icon::ForEachInChain(table, span.first, span.end, [&](int i) {
    const ItemEntry& e = table.Entry(i);
    // Items off the area are passed over without measuring their titles, most of them by the
    // cheap test that looks at neither rectangle twice.
    if (!icon::IconOrBoundsMeet(e, area, most)) return;
    if (!Meet(e.iconRect, area) && (!Meet(icon::TitleBounds(e), area) || !Meet(TitleRect(e), area))) return;
    DrawItem(ps, e, i == table.selected);
    if (e.overlaps != 0) {
      gpi::ExcludeClip(ps, e.iconRect);
      gpi::ExcludeClip(ps, TitleRect(e));
    }
  });
}

}  // namespace pallaster
