// Pallaster's own speeds on a real profile and the headless engine: rebuilding a window of 5000
// programs after one change, and starting up to the first painted group list window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/host.h"
#include "model/itemtable.h"
#include "model/refresh.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "startup/starter.h"
#include "vantry/vantry.h"

namespace {

namespace fs = std::filesystem;

// Times the refresh of a group window after one program was renamed, and a start up to the painted
// group list. Both work on a profile database that this struct writes into a temporary directory
// and deletes with it. Each run goes through StartEngine, StartUp, ExitSequence and StopEngine in
// that order, and reaches the running program through the shared pallaster::Starter(). The Profile
// is declared before the screen, so its files outlast the engine.
struct Profile {
  fs::path dir;
  std::string path;

  // Only group 0 gets programs and firstFlags; the others stay empty with flags 0. The store is
  // local, so it is closed before a benchmark opens the same file.
  Profile(size_t groups, size_t programsInFirst, uint8_t firstFlags) {
    std::string tmpl = (fs::temp_directory_path() / "pallaster-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so tmpl must be a writable string.
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    path = (dir / "profile.db").string();
    auto store = std::move(profile::ProfileStore::Open(path).store);
    if (!store) std::abort();
    auto service = programs::ProgramListService::Open(*store);
    std::vector<programs::GroupContent> all;
    for (size_t g = 0; g < groups; ++g) {
      programs::GroupContent c{"Group " + std::to_string(g), g == 0 ? firstFlags : uint8_t{0}, {}};
      for (size_t i = 0; g == 0 && i < programsInFirst; ++i) {
        programs::ProgramDefinition d;
        d.type = programs::kTypeVantry;
        d.title = "Program " + std::to_string(i);
        d.executable = "/usr/bin/program" + std::to_string(i);
        c.programs.push_back(std::move(d));
      }
      all.push_back(std::move(c));
    }
    if (!service->ReplaceAll(all)) std::abort();
  }
  ~Profile() { fs::remove_all(dir); }
};

void BM_RefreshAfterOneChange(benchmark::State& state) {
  // The group opens at start-up, which gives it the window that is refreshed below.
  Profile p(1, static_cast<size_t>(state.range(0)), programs::kFlagOpenAtStartup);
  host::HeadlessHost screen({1024, 768});
  vantry::StartEngine(screen);
  pallaster::StartupSettings s;
  s.profilePath = p.path;
  s.messageBoxShower = &pallaster::RecordMessageBox;  // nobody would answer a box here
  if (!pallaster::StartUp(s)) std::abort();
  auto& sc = pallaster::Starter();
  const uint32_t group = sc.programList->FindGroup("Group 0");
  const vantry::Hwnd frame = pallaster::TableOfClient(sc.groupListClient)->Entry(0).window;
  // Looked up once, before the loop: the first round changes the title, and from then on only the
  // id leads to this program.
  const uint32_t program = sc.programList->FindProgram(group, "Program 17");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    programs::ProgramDefinition d;
    d.type = programs::kTypeVantry;
    // A new title every round, so each refresh meets a real change.
    d.title = "Renamed " + std::to_string(round++);
    d.executable = "/usr/bin/renamed";
    std::vector<uint8_t> b(programs::DetailsSize(d));
    programs::WriteDetails(d, b);
    if (!sc.programList->ChangeProgram(program, b)) state.SkipWithError("the program cannot be changed");
    state.ResumeTiming();
    benchmark::DoNotOptimize(pallaster::ItemRefresh(frame, group, 0, 0));
  }
  state.counters["items"] = static_cast<double>(pallaster::TableOfFrame(frame)->count);
  pallaster::ExitSequence();
  vantry::StopEngine();
}
BENCHMARK(BM_RefreshAfterOneChange)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstPaint(benchmark::State& state) {
  // No programs and no open group, so the group list is what gets painted.
  Profile p(static_cast<size_t>(state.range(0)), 0, 0);
  for (auto _ : state) {
    host::HeadlessHost screen({1024, 768});
    vantry::StartEngine(screen);
    pallaster::StartupSettings s;
    s.profilePath = p.path;
    s.messageBoxShower = &pallaster::RecordMessageBox;
    if (!pallaster::StartUp(s)) std::abort();
    vantry::UpdateWindow(pallaster::Starter().groupListFrame);
    // Shutting down is not timed, but must be done before the next iteration starts the engine
    // again.
    state.PauseTiming();
    pallaster::ExitSequence();
    vantry::StopEngine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstPaint)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

// Arguments that the library does not know are left in argv and ignored.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
