// The icon search of a refresh: FindProgramIcon for every item of a group of 5000 programs whose
// executables are this machine's own programs (Linux programs, so most searches end in the icon
// theme), and the theme index that the first search reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "launch/program_icon.h"
#include "launch/theme_icon.h"
#include "model/itemtable.h"
#include "model/refresh.h"
#include "programs/programs.h"
#include "common/context.h"
#include "startup/starter.h"
#include "vantry/vantry.h"

namespace {

namespace fs = std::filesystem;

// Up to n real programs of /usr/bin, cycled when there are fewer.
std::vector<std::string> MachinePrograms(size_t n) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it("/usr/bin", ec), end; !ec && it != end && found.size() < n; it.increment(ec))
    if (it->is_regular_file(ec)) found.push_back(it->path().string());
  if (found.empty()) found.push_back("/bin/true");
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back(found[i % found.size()]);
  return out;
}

void BM_FindProgramIcon(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::string dir = (fs::temp_directory_path() / "pallaster-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) std::abort();
  const std::string path = dir + "/profile.db";
  {
    auto store = std::move(profile::ProfileStore::Open(path).store);
    auto service = programs::ProgramListService::Open(*store);
    programs::GroupContent g{"Programs", programs::kFlagOpenAtStartup, {}};
    const std::vector<std::string> exes = MachinePrograms(n);
    for (size_t i = 0; i < n; ++i) {
      programs::ProgramDefinition d;
      // Window-system and text programs alternate: the resource walk and the neighbouring file.
      d.type = i % 2 ? programs::kTypeVantry : programs::kTypeWindowedText;
      d.title = "Program " + std::to_string(i);
      d.executable = exes[i];
      g.programs.push_back(std::move(d));
    }
    if (!service->ReplaceAll({g})) std::abort();
  }
  host::HeadlessHost screen({1024, 768});
  vantry::StartEngine(screen);
  pallaster::StartupSettings s;
  s.profilePath = path;
  if (!pallaster::StartUp(s)) std::abort();
  const pallaster::ItemTable* table = pallaster::TableOfFrame(pallaster::TableOfClient(pallaster::Starter().groupListClient)->Entry(0).window);
  std::vector<pallaster::ItemEntry> entries(table->Entries().begin(), table->Entries().end());
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  pallaster::ThemeIconFile("/bin/true");  // the index is read once per process, before the first refresh's items
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const pallaster::ItemEntry& e : entries) {
      const uint32_t icon = pallaster::FindProgramIcon(e, scratch);
      found += icon != 0;
      pallaster::DestroyIcon(icon);
    }
  }
  state.counters["items"] = static_cast<double>(entries.size());
  state.counters["with icon"] = static_cast<double>(found);
  state.counters["per item"] = benchmark::Counter(static_cast<double>(entries.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  pallaster::ExitSequence();
  vantry::StopEngine();
  fs::remove_all(dir);
}
BENCHMARK(BM_FindProgramIcon)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ThemeIndex(benchmark::State& state) {
  for (auto _ : state) {
    pallaster::ForgetThemeIndex();
    benchmark::DoNotOptimize(pallaster::ThemeIconFile("/usr/bin/firefox"));
  }
}
BENCHMARK(BM_ThemeIndex)->Unit(benchmark::kMillisecond);

}  // namespace
