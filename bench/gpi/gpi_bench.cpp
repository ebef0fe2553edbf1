// Throughput of the software renderer: fills, block transfers, text, icons, and one full repaint of
// an icon view the size of the screen.
#include <benchmark/benchmark.h>

#include <string>

#include "gpi/bitmap.h"
#include "gpi/font.h"
#include "gpi/icon.h"
#include "gpi/text.h"

namespace {

// Times the gpi drawing calls on surfaces held in memory, each benchmark with its own. The
// surface, the presentation space, fonts and icons are made before the timed loop, so an iteration
// pays only for the drawing. Screen ties a Ps to a surface and WithLabelFont adds the font for
// labels. The last benchmark draws nothing and times the decoding of an icon record instead.
constexpr int32_t kScreenW = 1024, kScreenH = 768;

// The Ps keeps a pointer to s, so the surface must outlive it and every copy of it. Its region
// covers the whole surface.
gpi::Ps Screen(gpi::Surface& s) {
  gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
  ps.colorMode = gpi::ColorMode::Rgb;
  return ps;
}

// Works on its own copy of the Ps and returns that. Sizes are in tenths of a point, so 80 is the
// 8-point font; when no bitmap Helv of that size is found, the Ps comes back with its font
// unchanged.
gpi::Ps WithLabelFont(gpi::Ps ps) {
  for (const gpi::FontMetrics& f : gpi::QueryFonts("Helv")) {
    if (!(f.definition & gpi::kFontOutline) && f.nominalPointSize == 80) {
      gpi::FontAttrs a;
      a.faceName = "Helv";
      a.match = f.match;
      gpi::CreateLogFont(ps, 1, a);
      gpi::SetCharSet(ps, 1);
    }
  }
  return ps;
}

void BM_FillScreen(benchmark::State& state) {
  gpi::Surface s(kScreenW, kScreenH);
  gpi::Ps ps = Screen(s);
  for (auto _ : state) {
    gpi::FillRect(ps, s.Bounds(), gpi::RgbValue(0x336699));
    // Makes the compiler take the pixels as read, so the fill cannot be dropped as a dead store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 4);
}
BENCHMARK(BM_FillScreen);

void BM_FillSmallRects(benchmark::State& state) {
  gpi::Surface s(kScreenW, kScreenH);
  gpi::Ps ps = Screen(s);
  int32_t i = 0;
  for (auto _ : state) {
    // The steps spread the fills over the surface, and the remainder leaves room for the 80 x 20
    // rectangle. At i = 26, 962 wraps to x = 18 and 1378 to y = 630.
    const int32_t x = (i * 37) % (kScreenW - 80), y = (i * 53) % (kScreenH - 20);
    gpi::FillRect(ps, {x, y, x + 80, y + 20}, gpi::RgbValue(0xFFFFFF));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillSmallRects);

void BM_BitBlt(benchmark::State& state) {
  const auto rop = static_cast<gpi::Rop>(state.range(0));
  gpi::Surface s(kScreenW, kScreenH, 0x123456);
  gpi::Bitmap bitmap(256, 256, 0xABCDEF);
  gpi::Ps ps = Screen(s);
  for (auto _ : state) {
    // The target is 256 pixels each way, the bitmap's own size. The surface is not reset between
    // iterations, so an operation that reads the target works on the result of the one before.
    gpi::BitBlt(ps, {100, 100, 356, 356}, bitmap, {0, 0}, rop);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 256 * 256 * 4);
}
BENCHMARK(BM_BitBlt)->Arg(0xCC)->Arg(0x66)->Arg(0x22)->Arg(0x99);

void BM_ScrollScreen(benchmark::State& state) {
  gpi::Surface s(kScreenW, kScreenH, 0x123456);
  gpi::Ps ps = Screen(s);
  for (auto _ : state) benchmark::DoNotOptimize(gpi::ScrollRect(ps, s.Bounds(), 0, 16));
  // Counts only the rows that move: 768 - 16 = 752 rows of 4096 bytes.
  state.SetBytesProcessed(state.iterations() * kScreenW * (kScreenH - 16) * 4);
}
BENCHMARK(BM_ScrollScreen);

void BM_DrawTextLine(benchmark::State& state) {
  gpi::Surface s(kScreenW, kScreenH);
  gpi::Ps ps = state.range(0) ? WithLabelFont(Screen(s)) : Screen(s);
  const std::string text = "Program Manager Main Group";
  for (auto _ : state)
    benchmark::DoNotOptimize(gpi::DrawText(ps, text, {10, 10, 400, 40}, gpi::RgbValue(0), gpi::RgbValue(0xFFFFFF),
                                           gpi::kTextCenter | gpi::kTextVCenter));
  // An item is one character, so each call counts 26.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetLabel(state.range(0) ? "Helv 8 bitmap" : "system font");
}
BENCHMARK(BM_DrawTextLine)->Arg(1)->Arg(0);

void BM_DrawIcon(benchmark::State& state) {
  gpi::Surface s(kScreenW, kScreenH, 0x808080);
  gpi::Ps ps = Screen(s);
  // The icon is made once, outside the loop; argument 1 takes the system arrow, 0 a plain 32 x 32
  // image.
  const gpi::IconPtr icon = state.range(0) ? gpi::SystemPointerIcon(gpi::SystemPointer::Arrow)
                                           : gpi::IconFromImage(32, 32, std::vector<uint32_t>(32 * 32, 0xFF2040A0u), {});
  int32_t i = 0;
  for (auto _ : state) {
    gpi::DrawIcon(ps, {(i * 41) % (kScreenW - 32), (i * 29) % (kScreenH - 32)}, *icon);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "monochrome" : "colour");
}
BENCHMARK(BM_DrawIcon)->Arg(0)->Arg(1);

// What the icon view does for a full repaint: background, then every item's icon and up to two
// centred title lines on their own background.
void BM_RepaintIconView(benchmark::State& state) {
  gpi::Surface s(kScreenW, kScreenH);
  gpi::Ps ps = WithLabelFont(Screen(s));
  const gpi::FontMetrics m = gpi::QueryFontMetrics(ps);
  const int32_t labelWidth = m.averageCharWidth * 16;
  // One average character of space on each side of the label. With an average width of 5 the label
  // is 80 wide, the cell 90, and a row holds 11 cells.
  const int32_t cellW = std::max(32, labelWidth) + 2 * m.averageCharWidth;
  // Icon, two title lines and half a line of gap: with a line height of 13 that is 32 + 26 + 6 =
  // 64.
  const int32_t cellH = 32 + 2 * m.maxBaselineExt + m.maxBaselineExt / 2;
  const gpi::IconPtr icon = gpi::IconFromImage(32, 32, std::vector<uint32_t>(32 * 32, 0xFF2040A0u), {});
  std::vector<std::string> titles;
  for (int i = 0; i < 200; ++i) titles.push_back("Program number " + std::to_string(i) + " of the group");
  // Must come out at 1 or more, since the loop below divides by it.
  const int32_t columns = kScreenW / cellW;
  for (auto _ : state) {
    gpi::FillRect(ps, s.Bounds(), gpi::RgbValue(0xFFFFFF));
    for (int i = 0; i < 200; ++i) {
      // y grows upwards, so row 0 hangs from y = 768 and later rows go down, the last ones below 0
      // when they do not fit.
      const int32_t x = (i % columns) * cellW, top = kScreenH - (i / columns) * cellH;
      gpi::DrawIcon(ps, {x + (cellW - 32) / 2, top - 32 - 2}, *icon);
      std::string_view rest = titles[static_cast<size_t>(i)];
      gpi::Rect line{x + (cellW - labelWidth) / 2, top - 36 - m.maxBaselineExt, x + (cellW + labelWidth) / 2, top - 36};
      // Clears the space of both title lines at once, before either is drawn. With top = 768 and a
      // line height of 13, the first line is 719 to 732 and the fill 706 to 732.
      gpi::FillRect(ps, {line.xLeft, line.yBottom - m.maxBaselineExt, line.xRight, line.yTop}, gpi::RgbValue(0xFFFFFF));
      for (int n = 0; n < 2 && !rest.empty(); ++n) {
        // DrawText's result is the number of characters it used up; cutting them off leaves the
        // next line's text. What remains after the second line is not drawn.
        rest.remove_prefix(gpi::DrawText(ps, rest, line, gpi::RgbValue(0), gpi::RgbValue(0xFFFFFF),
                                         gpi::kTextWordBreak | gpi::kTextCenter));
        line = line.Offset(0, -m.maxBaselineExt);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RepaintIconView)->Unit(benchmark::kMillisecond);

void BM_IconFromPointerRecord(benchmark::State& state) {
  // A 48 x 48 image reduced to the icon size, as users' PNG icons usually are.
  const gpi::IconPtr big = gpi::IconFromImage(48, 48, std::vector<uint32_t>(48 * 48, 0xFF336699u), {}, {48, 48});
  // Encoded once before the loop, so only the decoding is timed.
  const std::vector<uint8_t> data = gpi::EncodePointerRecord(*big);
  for (auto _ : state) benchmark::DoNotOptimize(gpi::IconFromData(data));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("pointer-format record 48x48");
}
BENCHMARK(BM_IconFromPointerRecord);

}  // namespace
