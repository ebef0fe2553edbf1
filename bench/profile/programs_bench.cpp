// Program-list speeds on a real database file: listing and reading a group of 5000 programs, and
// adding programs one durable transaction at a time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_program.h"
#include "programs/programs.h"

namespace {

using namespace programs;

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<profile::ProfileStore> store;
  std::unique_ptr<ProgramListService> service;
  ProgramHandle group = kNoHandle;

  explicit Fixture(size_t programs) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pallaster-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    store = std::move(profile::ProfileStore::Open((dir / "profile.db").string()).store);
    if (!store) std::abort();
    service = ProgramListService::Open(*store);
    GroupContent g{"Big", 0, {}};
    for (size_t i = 0; i < programs; ++i) g.programs.push_back(Program(i));
    if (!service->ReplaceAll({g})) std::abort();
    group = service->FindGroup("Big");
  }
  ~Fixture() {
    service.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
  static ProgramDefinition Program(size_t i) { return bench_profile::Program(i); }
};

// kept:0 reads the rows every time; kept:1 takes the answer kept in the cache folder (one in the
// fixture's folder), as a start-up after the first does.
void BM_QueryTitles5000(benchmark::State& state) {
  Fixture f(5000);
  const bool kept = state.range(0) != 0;
  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string oldCache = old ? old : "";
  ::setenv("XDG_CACHE_HOME", (f.dir / "cache").c_str(), 1);
  f.service->CacheTitlesFrom(kept ? 1 : 0);
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    buf.resize(f.service->QueryTitles(f.group, {}).ValueOr({}).bytes);
    benchmark::DoNotOptimize(f.service->QueryTitles(f.group, buf));
  }
  if (old) ::setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
}
BENCHMARK(BM_QueryTitles5000)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QueryDefinitions5000(benchmark::State& state) {
  Fixture f(5000);
  const auto sized = f.service->QueryTitles(f.group, {}).ValueOr({});
  std::vector<uint8_t> titles(sized.bytes);
  (void)f.service->QueryTitles(f.group, titles);
  auto entries = *ReadTitles(titles, sized.count);
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    for (const auto& e : entries) {
      buf.resize(f.service->QueryDefinition(e.handle, {}).ValueOr(0));
      benchmark::DoNotOptimize(f.service->QueryDefinition(e.handle, buf).ValueOr(0));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}
BENCHMARK(BM_QueryDefinitions5000)->Unit(benchmark::kMillisecond);

// Each add is its own durable transaction, as when a user adds programs one by one; the group
// grows from 0 to 1000 programs.
void BM_Add1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fixture>(0);
    std::vector<std::vector<uint8_t>> records;
    for (size_t i = 0; i < 1000; ++i) {
      auto def = Fixture::Program(i);
      records.emplace_back(DetailsSize(def));
      WriteDetails(def, records.back());
    }
    state.ResumeTiming();
    for (const auto& r : records) {
      if (f->service->AddProgram(r, f->group).ValueOr(0) == kNoHandle) std::abort();
    }
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Add1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
