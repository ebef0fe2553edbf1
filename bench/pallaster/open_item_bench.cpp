// Opening a program: OpenItem from the item to the moment the child has exec'd (posix_spawn
// returns only then), beside a bare posix_spawn of the same program in the same run. Each child
// is waited for outside the timed part, so no run pays for the one before.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/host.h"
#include "kernel/settings.h"
#include "launch/open_item.h"
#include "model/itemtable.h"
#include "programs/programs.h"
#include "session/session.h"
#include "startup/context.h"
#include "startup/messages.h"
#include "startup/starter.h"
#include "vantry/frame.h"
#include "vantry/vantry.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "/bin/true";

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "pallaster-open-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~TempDir() { fs::remove_all(path); }
};

void WaitForNoSessions() {
  while (!session::ListSessions().empty()) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void BM_OpenItemUntilExec(benchmark::State& state) {
  TempDir dir;
  fs::create_directories(dir.path / "c");
  kernel::Settings ks;
  ks.drives['C'] = dir.path / "c";
  ks.startDrive = 'C';
  ks.dosSupportByte = 1;  // no DOS session: nothing but the program is started
  kernel::Configure(ks);

  const std::string profilePath = (dir.path / "profile.db").string();
  {
    auto store = std::move(profile::ProfileStore::Open(profilePath).store);
    if (!store) std::abort();
    auto service = programs::ProgramListService::Open(*store);
    programs::ProgramDefinition d;
    d.type = programs::kTypeVantry;  // started directly, without a terminal
    d.title = "True";
    d.executable = kProgram;
    if (!service->ReplaceAll({programs::GroupContent{"Tools", programs::kFlagOpenAtStartup, {d}}})) std::abort();
  }

  host::HeadlessHost screen({1024, 768});
  vantry::StartEngine(screen);
  pallaster::StartupSettings s;
  s.profilePath = profilePath;
  if (!pallaster::StartUp(s)) std::abort();
  pallaster::ClearShownMessages();
  const vantry::Hwnd frame = pallaster::TableOfClient(pallaster::Starter().groupListClient)->Entry(0).window;
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);

  for (auto _ : state) {
    pallaster::OpenItem(client, pallaster::TableOfClient(client), 0, {});
    state.PauseTiming();
    WaitForNoSessions();
    state.ResumeTiming();
  }
  if (!pallaster::ShownMessages().empty()) state.SkipWithError("a message box came up: the program did not start");
  pallaster::ExitSequence();
  vantry::StopEngine();
}
BENCHMARK(BM_OpenItemUntilExec)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The SessionStarter alone: what OpenItem adds above it is Pallaster's own work.
void BM_StartSessionUntilExec(benchmark::State& state) {
  session::StartRequest request;
  request.programType = session::kTypeWindowSystem;
  request.title = "True";
  request.executable = kProgram;
  for (auto _ : state) {
    session::SessionId id = 0;
    if (session::StartSession(request, "", 0, &id) != 0) std::abort();
    state.PauseTiming();
    session::WaitSession(id, std::chrono::seconds(10));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartSessionUntilExec)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BarePosixSpawn(benchmark::State& state) {
  char* argv[] = {const_cast<char*>(kProgram), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) std::abort();
    state.PauseTiming();
    int status = 0;
    waitpid(pid, &status, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BarePosixSpawn)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
