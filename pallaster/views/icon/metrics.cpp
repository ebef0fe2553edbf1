// The grid measures of the Icon view, from the "Helv" 8-point label font when the display has it.
#include "gpi/font.h"
#include "common/context.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

// Derives the cell and title sizes of the Icon view from the average character width and line
// height of the label font, and caches them in the StarterContext. Metrics() does this on its
// first call and afterwards returns the cached copy, so icon and border sizes must be in the
// context before then. When no font qualifies, SelectFont leaves the space with the font it
// already has, and the sizes follow that one.
constexpr std::string_view kLabelFace = "Helv";
constexpr int32_t kLabelPoints = 8;
constexpr int32_t kCharsPerLine = 16;

void SelectFont(const IconMetrics& m, gpi::Ps& ps) {
  if (!m.labelFontAvailable) return;
  gpi::FontAttrs attrs;
  attrs.faceName = std::string(kLabelFace);
  attrs.match = m.labelFontMatch;
  if (gpi::CreateLogFont(ps, 1, attrs) == gpi::FontMatch::Exact) gpi::SetCharSet(ps, 1);
}

}  // namespace

void SelectLabelFont(gpi::Ps& ps) { SelectFont(Metrics(), ps); }

void ComputeIconMetrics() {
  StarterContext& sc = Starter();
  IconMetrics m;
  const gpi::Size res = gpi::FontResolution();
  for (const gpi::FontMetrics& f : gpi::QueryFonts(kLabelFace)) {
    if (f.definition & gpi::kFontOutline) continue;
    if (f.xDeviceRes != res.cx || f.yDeviceRes != res.cy) continue;
    // The size is in tenths of a point, so 80 to 89 all pass as 8.
    if (f.nominalPointSize / 10 != kLabelPoints) continue;
    m.labelFontAvailable = true;
    m.labelFontMatch = f.match;
    break;
  }
  gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
  // Takes the local m, because Metrics() would start this computation again while computed is
  // still false.
  SelectFont(m, ps);
  sc.labelMeasureSpace = gpi::Ps{};
  sc.labelMeasureSpace.font = ps.font;
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  vantry::ReleasePS(ps);
  const int32_t iconW = sc.iconWidth > 0 ? sc.iconWidth : gpi::kIconSize.cx;
  const int32_t iconH = sc.iconHeight > 0 ? sc.iconHeight : gpi::kIconSize.cy;
  m.labelWidth = fm.averageCharWidth * kCharsPerLine;
  // With characters 6 wide, a 32-pel icon and a 96-pel label, the cell is 96 + 12 = 108 wide.
  m.cellWidth = std::max<int32_t>(1, std::max(iconW, m.labelWidth) + 2 * fm.averageCharWidth);
  m.cellHeight = std::max<int32_t>(1, iconH + 2 * fm.maxBaselineExt + fm.maxBaselineExt / 2);
  m.lineHeight = std::max<int32_t>(1, fm.maxBaselineExt);
  m.titleLine = std::max<int32_t>(1, m.labelWidth - 2 * sc.borderWidth);
  m.titleLeast = {2 * sc.borderWidth, 2 * sc.borderHeight};
  m.titleMost = {m.titleLine + 2 * sc.borderWidth, 2 * m.lineHeight + 2 * sc.borderHeight};
  m.computed = true;
  sc.iconMetrics = m;
}

const IconMetrics& Metrics() {
  if (!Starter().iconMetrics.computed) ComputeIconMetrics();
  return Starter().iconMetrics;
}

// Calling Metrics() first ensures that the font has been put into the space.
const gpi::Ps& LabelMeasureSpace() {
  (void)Metrics();
  return Starter().labelMeasureSpace;
}

gpi::Point& PendingDropPoint() { return Starter().iconPress.pendingDrop; }

}  // namespace pallaster
