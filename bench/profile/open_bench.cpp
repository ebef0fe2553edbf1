// What opening a profile costs at start-up, at 500, 5000 and 50,000 programs: the cheap checks that
// remain (header against size, tables, format version) against the full structural check, which
// runs in a thread begun at open and is waited for by the first write.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench_program.h"
#include "profile/statement.h"
#include "programs/programs.h"

namespace {

using namespace programs;

struct BenchDir {
  std::filesystem::path path;
  BenchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pallaster-open-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~BenchDir() { std::filesystem::remove_all(path); }
};

// One closed profile per size, made once: the file alone is the whole database, as after a run.
const std::string& ProfileWith(size_t count) {
  static BenchDir dir;
  static std::map<size_t, std::string> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  const std::string path = (dir.path / ("p" + std::to_string(count) + ".db")).string();
  {
    auto opened = profile::ProfileStore::Open(path);
    if (!opened.store) std::abort();
    auto service = ProgramListService::Open(*opened.store);
    GroupContent g{"Big", 0, {}};
    for (size_t i = 0; i < count; ++i) g.programs.push_back(bench_profile::Program(i));
    if (!service || !service->ReplaceAll({g})) std::abort();
  }
  return made.emplace(count, path).first->second;
}

// Opening the store and the program list, as start-up does, and closing them again.
void BM_OpenProfile(benchmark::State& state) {
  const std::string& path = ProfileWith(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto opened = profile::ProfileStore::Open(path);
    auto service = opened.store ? ProgramListService::Open(*opened.store) : nullptr;
    if (!service) std::abort();
  }
}
BENCHMARK(BM_OpenProfile)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The full structural check on an open store: what opening cost on top while it ran there, and
// what the thread begun at open now does beside the caller.
void BM_QuickCheck(benchmark::State& state) {
  const std::string& path = ProfileWith(static_cast<size_t>(state.range(0)));
  auto opened = profile::ProfileStore::Open(path);
  if (!opened.store) std::abort();
  for (auto _ : state) {
    profile::Statement st = opened.store->Prepare("PRAGMA quick_check");
    if (!st.Row()) std::abort();
  }
}
BENCHMARK(BM_QuickCheck)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Opening and the first write of a store, which waits for the check.
void BM_OpenAndFirstWrite(benchmark::State& state) {
  const std::string& path = ProfileWith(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto opened = profile::ProfileStore::Open(path);
    if (!opened.store || !opened.store->WriteText("Bench", "Key", "value")) std::abort();
  }
}
BENCHMARK(BM_OpenAndFirstWrite)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
