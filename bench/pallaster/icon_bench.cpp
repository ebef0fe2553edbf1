// The Icon view's speeds on the headless engine: laying out 5000 items on the grid, placing 100 new
// items among 5000 placed ones, painting a window of 200 icons, and scrolling by one cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gpi/icon.h"
#include "host/host.h"
#include "model/itemtable.h"
#include "resources/resources.h"
#include "common/context.h"
#include "vantry/heap.h"
#include "vantry/resources.h"
#include "vantry/vantry.h"
#include "views/icon/icon_view.h"
#include "windows/commands.h"

namespace {

vantry::MResult PlainProc(vantry::Hwnd h, vantry::Msg m, vantry::MParam a, vantry::MParam b) {
  return vantry::DefWindowProc(h, m, a, b);
}

// An engine with one visible window whose ItemTable holds n programs of varied titles.
struct IconWindow {
  host::HeadlessHost host{vantry::Size{1600, 1200}};
  vantry::Heap heap;
  vantry::Hwnd window = 0;
  pallaster::ItemTable* table = nullptr;

  IconWindow(int n, int32_t cx, int32_t cy) {
    if (!vantry::StartEngine(host)) std::abort();
    const vantry::Hab hab = vantry::Initialize();
    vantry::CreateMsgQueue(hab);
    pallaster::StarterContext& sc = pallaster::Starter();
    sc.anchor = hab;
    sc.iconWidth = vantry::QuerySysValue(vantry::SysValue::IconWidth);
    sc.iconHeight = vantry::QuerySysValue(vantry::SysValue::IconHeight);
    sc.borderWidth = vantry::QuerySysValue(vantry::SysValue::BorderWidth);
    sc.borderHeight = vantry::QuerySysValue(vantry::SysValue::BorderHeight);
    pallaster::RegisterProgramResources(pallaster::CommandTable(), pallaster::PullDownTable());
    pallaster::ProgramPointer(3);  // the items' default icon, made before anything is timed
    vantry::RegisterClass(hab, "IconBench", &PlainProc, 0, 0);
    vantry::CreateStruct cs;
    cs.className = "IconBench";
    cs.style = vantry::WS_VISIBLE;
    cs.cx = cx;
    cs.cy = cy;
    window = vantry::CreateWindow(cs);
    table = window ? pallaster::CreateItemTable(window, heap) : nullptr;
    if (!table) std::abort();
    if (!pallaster::ResizeEntries(*table, static_cast<uint32_t>(n))) std::abort();
    pallaster::FinishEntries(*table, n);
    const char* words[] = {"Editor", "System Monitor", "Calculator", "Mail and News Reader", "Terminal", "Clock"};
    for (int i = 0; i < n; ++i) {
      const std::string title = std::string(words[i % 6]) + " " + std::to_string(i);
      pallaster::ItemEntry& e = table->Entry(i);
      e.title = pallaster::CopyTitle(heap, title.c_str(), title.size());
      e.handle = 0x10000u + static_cast<uint32_t>(i);
      e.type = 3;
      e.next = static_cast<int16_t>(i + 1 < n ? i + 1 : -1);
    }
    table->count = static_cast<uint16_t>(n);
    table->orderHead = n > 0 ? 0 : -1;
    table->viewMode = pallaster::kViewIcon;
    table->iconFlags = pallaster::kIconLayoutNeeded;  // no saved positions to look for
  }
  ~IconWindow() {
    for (int i = 0; i < table->count; ++i) pallaster::FreeTitle(heap, table->titles, table->Entry(i).title);
    pallaster::Starter().pointers = {};
    vantry::StopEngine();
  }
  // The last n items lose their places, as new items from a refresh have none.
  void Unplace(int n) {
    for (int i = table->count - n; i < table->count; ++i) {
      pallaster::ItemEntry& e = table->Entry(i);
      e.iconRect = {};
      pallaster::SetTitleRect(e, {});
    }
  }
};

void BM_LayoutIconsFull(benchmark::State& state) {
  IconWindow w(static_cast<int>(state.range(0)), 1000, 700);
  for (auto _ : state) {
    w.Unplace(w.table->count);  // every place and title size forgotten, as at a first layout
    pallaster::LayoutIcons(w.window, w.table, nullptr, true);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutIconsFull)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LayoutIconsPlace100New(benchmark::State& state) {
  IconWindow w(static_cast<int>(state.range(0)), 1000, 700);
  pallaster::LayoutIcons(w.window, w.table, nullptr, true);
  // A few holes near the top, so that the new items do not all go to the end.
  for (int i = 0; i < 20; ++i) w.table->Entry(i * 7).iconRect = w.table->Entry(i * 7).iconRect.Offset(0, -40000);
  for (auto _ : state) {
    w.Unplace(100);
    pallaster::LayoutIcons(w.window, w.table, nullptr, false);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LayoutIconsPlace100New)->Arg(5000)->Unit(benchmark::kMillisecond);

// The whole repaint, and apart from it the background fill alone (most of the repaint, and what
// varies most with the machine's memory traffic): each iteration times a fill of the same area,
// then the repaint; the time is the repaint's, the counters the medians of the two and their
// difference, the drawing of the icons and titles.
void BM_PaintIcons200(benchmark::State& state) {
  IconWindow w(200, 1560, 1150);
  pallaster::LayoutIcons(w.window, w.table, nullptr, true);
  gpi::Rect client;
  vantry::QueryWindowRect(w.window, client);
  std::vector<double> fills, wholes;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    gpi::Ps ps = vantry::GetPS(w.window);
    pallaster::SelectLabelFont(ps);
    ps.colorMode = gpi::ColorMode::Rgb;
    const auto t0 = Clock::now();
    gpi::FillRect(ps, client, vantry::SysColorValue(vantry::SysColor::Window));
    const auto t1 = Clock::now();
    pallaster::PaintIcons(*w.table, ps, client);
    const auto t2 = Clock::now();
    vantry::ReleasePS(ps);
    fills.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    wholes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double fill = median(fills), whole = median(wholes);
  state.counters["fill_ms"] = fill;
  state.counters["draw_ms"] = whole - fill;
  state.counters["whole_ms"] = whole;
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_PaintIcons200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Scrolling a window of 500 items (more rows than fit) by one cell: the pixels move and only the
// uncovered strip is painted. Down and up alternate, so every scroll is one cell of a full view.
void BM_ScrollIconsOneCell(benchmark::State& state) {
  IconWindow w(500, 1000, 700);
  pallaster::LayoutIcons(w.window, w.table, nullptr, true);
  const int32_t cell = pallaster::Metrics().cellHeight;
  if (w.table->iconTop - w.table->iconBottom <= 700 + cell) std::abort();  // nothing to scroll
  bool down = true;
  for (auto _ : state) {
    pallaster::ScrollIconView(w.window, *w.table, w.table->iconScrollX, w.table->iconScrollY + (down ? cell : -cell));
    down = !down;
  }
}
BENCHMARK(BM_ScrollIconsOneCell)->Unit(benchmark::kMicrosecond);

}  // namespace
