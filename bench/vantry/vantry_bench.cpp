// The engine's message and paint machinery on a headless screen.
#include <benchmark/benchmark.h>

#include "host/host.h"
#include "vantry/vantry.h"

namespace {

using namespace vantry;

// Times two paths through the engine: posting and dispatching 1000 messages, and repainting a 1024
// by 768 window. Each benchmark builds one Session before its timed loop, so start-up is not
// counted. The window procedure returns at once for kMsgUser and fills the window for VM_PAINT.
MResult Counting(Hwnd h, Msg m, MParam a, MParam b) {
  if (m == kMsgUser) return 0;
  if (m == VM_PAINT) {
    Rect r;
    gpi::Ps ps = BeginPaint(h, nullptr);
    QueryWindowRect(h, r);
    gpi::FillRect(ps, r, 0x808080);
    EndPaint(ps);
    return 0;
  }
  return DefWindowProc(h, m, a, b);
}

struct Session {
  // As a member, the screen outlives the destructor body, so it still exists when StopEngine runs.
  host::HeadlessHost screen{{1024, 768}};
  Hab hab = 0;
  Hwnd w = 0;
  Session() {
    StartEngine(screen);
    hab = Initialize();
    CreateMsgQueue(hab);
    RegisterClass(hab, "Bench", Counting, 0, 0);
    CreateStruct cs;
    cs.className = "Bench";
    cs.cx = 1024;
    cs.cy = 768;
    cs.style = WS_VISIBLE;
    w = CreateWindow(cs);
    // Handles whatever creating the window left pending, before timing starts.
    RunUntilIdle(hab);
  }
  ~Session() {
    Terminate(hab);
    StopEngine();
  }
};

void PostAndDispatch(benchmark::State& state) {
  Session s;
  QMsg m;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) PostMsg(s.w, kMsgUser, static_cast<MParam>(i));
    while (PeekMsg(s.hab, m)) DispatchMsg(s.hab, m);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(PostAndDispatch);

void InvalidateAndPaintWholeScreen(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    InvalidateRect(s.w, nullptr, true);
    RunUntilIdle(s.hab);
  }
}
BENCHMARK(InvalidateAndPaintWholeScreen);

}  // namespace

BENCHMARK_MAIN();
