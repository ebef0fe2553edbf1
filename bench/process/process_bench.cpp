// Pallaster as a whole process on the headless host: from exec to the first moment the whole
// system is idle (every window made and painted; an empty automation script then ends the run),
// and the peak memory of that run. Each iteration is a fresh process; the time is wall time from
// just before the spawn to the child's exit, the memory the child's own VmHWM read as it exits.
//
// Arguments: groups in the profile, programs in the first group (then opened at start-up, with a
// distinct 48x48 PNG icon each) and the view of that group's window (401 Name, 402 Icon, 403 Text;
// 0 with no programs). The pallaster binary is the one beside this program, or $PALLASTER.
#include <benchmark/benchmark.h>
#include <csignal>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gpi/gpi.h"
#include "automation/automation.h"
#include "profile/profile.h"
#include "programs/programs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kGroupTitle = "Programs";

struct WorkDir {
  fs::path path;
  WorkDir() {
    std::string tmpl = (fs::temp_directory_path() / "pallaster-process-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    std::ofstream(path / "empty.script");
  }
  ~WorkDir() { fs::remove_all(path); }
};

WorkDir& Work() {
  static WorkDir w;
  return w;
}

std::string PallasterBinary() {
  if (const char* p = std::getenv("PALLASTER")) return p;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "pallaster").string();
}

// The icon of program i: a tile in two colours of its own, as a packaged program would have.
std::string IconFile(size_t i) {
  const fs::path p = Work().path / "icons" / ("icon" + std::to_string(i) + ".png");
  if (fs::exists(p)) return p.string();
  fs::create_directories(p.parent_path());
  const auto c = static_cast<gpi::Color>(i * 2654435761u);
  gpi::Surface s(48, 48, 0xFF000000 | (c & 0xFFFFFF));
  s.Fill({8, 8, 40, 40}, 0xFF000000 | (~c & 0xFFFFFF));
  std::string error;
  if (!automation::WritePng(s, p.string(), error)) std::abort();
  return p.string();
}

// One profile per configuration, made on first use.
const std::string& ProfileFor(size_t groups, size_t programs, uint16_t view) {
  static std::map<std::tuple<size_t, size_t, uint16_t>, std::string> made;
  auto [it, fresh] = made.try_emplace({groups, programs, view});
  if (!fresh) return it->second;
  it->second = (Work().path / ("g" + std::to_string(groups) + "-p" + std::to_string(programs) + "-v" +
                               std::to_string(view) + ".db"))
                   .string();
  auto store = std::move(profile::ProfileStore::Open(it->second).store);
  if (!store) std::abort();
  auto service = programs::ProgramListService::Open(*store);
  std::vector<programs::GroupContent> all;
  for (size_t g = 0; g < groups; ++g) {
    const bool first = g == 0 && programs > 0;
    programs::GroupContent c{first ? kGroupTitle : "Group " + std::to_string(g),
                             static_cast<uint8_t>(first ? programs::kFlagOpenAtStartup : 0),
                             {}};
    for (size_t i = 0; first && i < programs; ++i) {
      programs::ProgramDefinition d;
      d.type = programs::kTypeVantry;
      d.title = "Program " + std::to_string(i);
      d.executable = "/bin/true";
      d.icon = IconFile(i);
      c.programs.push_back(std::move(d));
    }
    all.push_back(std::move(c));
  }
  if (!service->ReplaceAll(all)) std::abort();
  if (view) {
    const uint8_t v[2] = {static_cast<uint8_t>(view & 0xFF), static_cast<uint8_t>(view >> 8)};
    if (!store->WriteBinary(kGroupTitle, "CurrentView", v)) std::abort();
  }
  return it->second;
}

struct Run {
  double ms = 0;
  double rssMiB = 0;
  bool ok = false;
};

// The child's peak resident memory as its own mm counts it (VmHWM in /proc), in MiB; 0 when it
// cannot be read.
double VmHwmMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

Run RunOnce(const std::string& binary, const std::string& profilePath) {
  const std::string script = (Work().path / "empty.script").string();
  std::vector<std::string> args = {binary, "--headless", "--profile", profilePath, "--script", script};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return r;
  // ru_maxrss is no good here: the spawned child shared this process's memory until its exec, and
  // the kernel carries that high-water mark into the child's. The child's own VmHWM is read at
  // its exit stop instead, when it has ended but not yet given its memory back.
  const bool traced = ::ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT)) == 0;
  int status = 0;
  rusage ru{};
  for (;;) {
    if (wait4(pid, &status, 0, &ru) != pid) return r;
    if (!WIFSTOPPED(status)) break;
    long signal = 0;
    if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      r.rssMiB = VmHwmMiB(pid);
    } else if ((status >> 16) == 0) {
      signal = WSTOPSIG(status);  // a signal for the child: passed on
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
  }
  if (!traced || r.rssMiB == 0) {
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.rssMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  }
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_HeadlessProcess(benchmark::State& state) {
  const std::string binary = PallasterBinary();
  const std::string& profilePath = ProfileFor(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)),
                                              static_cast<uint16_t>(state.range(2)));
  std::vector<double> times, rss;
  for (auto _ : state) {
    const Run r = RunOnce(binary, profilePath);
    if (!r.ok) {
      state.SkipWithError("pallaster did not run to its end with status 0");
      return;
    }
    state.SetIterationTime(r.ms / 1000.0);
    times.push_back(r.ms);
    rss.push_back(r.rssMiB);
  }
  state.counters["median_ms"] = Median(times);
  state.counters["peak_rss_MiB"] = Median(rss);
}
BENCHMARK(BM_HeadlessProcess)
    ->ArgNames({"groups", "programs", "view"})
    ->Args({100, 0, 0})
    ->Args({1, 500, 401})
    ->Args({1, 500, 402})
    ->Args({1, 500, 403})
    ->Args({1, 5000, 401})
    ->Args({1, 5000, 402})
    ->Args({1, 5000, 403})
    ->Args({1, 50000, 402})
    ->UseManualTime()
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
