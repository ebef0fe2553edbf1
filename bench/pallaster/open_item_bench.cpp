// Opening a program: OpenItem from the item to the moment the child has exec'd (posix_spawn
// returns only then), beside a bare posix_spawn of the same program in the same run. Each child
// is waited for, and the reaper given time to go quiet, outside the timed part, so no run pays
// for the one before; BM_OpenItemBesideBareSpawn takes the two in turn, so that both meet the
// same state of a shared machine.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "kernel/settings.h"
#include "launch/open_item.h"
#include "model/itemtable.h"
#include "programs/programs.h"
#include "session/session.h"
#include "common/context.h"
#include "common/messages.h"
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

using Clock = std::chrono::steady_clock;

// After a child's end the reaper thread still runs for some microseconds (the end callbacks, the
// waiters' wake-up); a start that overlapped it would measure that. A user's start never follows
// an end so closely, so every series waits this long after each end, the bare spawn included.
constexpr auto kSettle = std::chrono::microseconds(300);

void WaitForNoSessions() {
  while (!session::ListSessions().empty()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  std::this_thread::sleep_for(kSettle);
}

void WaitForChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  std::this_thread::sleep_for(kSettle);
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// A profile with one group, open at start-up, holding /bin/true as a window-system program, and
// Pallaster started on the headless screen with it.
struct OpenFixture {
  TempDir dir;
  std::unique_ptr<host::HeadlessHost> screen;
  vantry::Hwnd client = 0;

  OpenFixture() {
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
    screen = std::make_unique<host::HeadlessHost>(vantry::Size{1024, 768});
    vantry::StartEngine(*screen);
    pallaster::StartupSettings s;
    s.profilePath = profilePath;
    if (!pallaster::StartUp(s)) std::abort();
    pallaster::ClearShownMessages();
    const vantry::Hwnd frame = pallaster::TableOfClient(pallaster::Starter().groupListClient)->Entry(0).window;
    client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  }
  ~OpenFixture() {
    pallaster::ExitSequence();
    vantry::StopEngine();
  }
  OpenFixture(const OpenFixture&) = delete;
  OpenFixture& operator=(const OpenFixture&) = delete;

  // Opens the program; answers the time until its exec and the time of the whole call.
  std::pair<double, double> Open() {
    const Clock::time_point before = Clock::now();
    pallaster::OpenItem(client, pallaster::TableOfClient(client), 0, {});
    const Clock::time_point after = Clock::now();
    std::vector<session::SessionInfo> running = session::ListSessions();
    const Clock::time_point exec = running.empty() ? after : running.back().started;
    return {Microseconds(exec - before), Microseconds(after - before)};
  }
};

double BareSpawn(pid_t& pid) {
  char* argv[] = {const_cast<char*>(kProgram), nullptr};
  const Clock::time_point before = Clock::now();
  if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) std::abort();
  return Microseconds(Clock::now() - before);
}

// The goal's figure: OpenItem until the exec and a bare spawn, in turn, medians of each.
void BM_OpenItemBesideBareSpawn(benchmark::State& state) {
  OpenFixture f;
  std::vector<double> untilExec, whole, bare;
  for (auto _ : state) {
    auto [exec, call] = f.Open();
    state.SetIterationTime(exec / 1e6);  // manual time: the waits below are not counted
    WaitForNoSessions();
    pid_t pid = 0;
    const double b = BareSpawn(pid);
    WaitForChild(pid);
    untilExec.push_back(exec);
    whole.push_back(call);
    bare.push_back(b);
  }
  if (!pallaster::ShownMessages().empty()) state.SkipWithError("a message box came up: the program did not start");
  const double e = Median(untilExec), w = Median(whole), b = Median(bare);
  state.counters["until_exec_us"] = e;
  state.counters["whole_call_us"] = w;
  state.counters["bare_spawn_us"] = b;
  state.counters["ratio_exec"] = b > 0 ? e / b : 0;
  state.counters["ratio_call"] = b > 0 ? w / b : 0;
}
BENCHMARK(BM_OpenItemBesideBareSpawn)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The whole OpenItem call, the work after the exec included.
void BM_OpenItemUntilExec(benchmark::State& state) {
  OpenFixture f;
  for (auto _ : state) {
    pallaster::OpenItem(f.client, pallaster::TableOfClient(f.client), 0, {});
    state.PauseTiming();
    WaitForNoSessions();
    state.ResumeTiming();
  }
  if (!pallaster::ShownMessages().empty()) state.SkipWithError("a message box came up: the program did not start");
}
BENCHMARK(BM_OpenItemUntilExec)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The SessionStarter alone: what OpenItem adds above it is Pallaster's own work.
void BM_StartSessionUntilExec(benchmark::State& state) {
  session::StartRequest request;
  request.programType = programs::kTypeVantry;
  request.title = "True";
  request.executable = kProgram;
  for (auto _ : state) {
    auto started = session::StartSession(request, "");
    if (!started) std::abort();
    const session::SessionId id = started->id;
    state.PauseTiming();
    session::WaitSession(id, std::chrono::seconds(10));
    std::this_thread::sleep_for(kSettle);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartSessionUntilExec)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BarePosixSpawn(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid = 0;
    BareSpawn(pid);
    state.PauseTiming();
    WaitForChild(pid);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BarePosixSpawn)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
