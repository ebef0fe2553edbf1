// A profile that is damaged when Pallaster starts: start-up stops with 234 and the file keeps every
// byte it had, so that the user (or a backup) can still recover it.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "reliability_fixture.h"

namespace {

using reliability_test::FileBytes;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The profile as a plain rollback-journal file, so that all its records are in the file itself.
void Checkpointed(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct Damage {
  const char* name;
  std::string (*apply)(std::string bytes);
};

const Damage kDamages[] = {
    // A b-tree page overwritten, the header intact: the file still says it is a profile.
    {"PageOverwritten",
     [](std::string b) {
       // From the start of a page in the middle, so that its header is hit whatever the page count.
       const size_t from = b.size() / 2 / 4096 * 4096;
       for (size_t i = from; i < from + 512 && i < b.size(); ++i) b[i] = static_cast<char>(0xA5);
       return b;
     }},
    // The second half of the file lost, as after a failed copy.
    {"CutShort", [](std::string b) { return b.substr(0, b.size() / 2); }},
    // The root page of the schema cleared.
    {"SchemaCleared",
     [](std::string b) {
       for (size_t i = 100; i < 4096 && i < b.size(); ++i) b[i] = 0;
       return b;
     }},
};

class DamagedProfile : public reliability_test::FaultTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedProfile, StopsStartUpWith234AndIsLeftByteForByte) {
  // Enough programs that the records fill several pages.
  WithService([this](programs::ProgramListService& s) {
    const auto g = s.CreateGroup("Tools", 0);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(s.AddProgram(Program("Tool " + std::to_string(i)), g));
  });
  Checkpointed(profilePath_);
  const std::string damaged = GetParam().apply(FileBytes(profilePath_));
  WriteBytes(profilePath_, damaged);

  EXPECT_FALSE(Start());
  const auto shown = pallaster::ShownMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().id, 234);
  pallaster::ExitSequence();
  EXPECT_EQ(FileBytes(profilePath_), damaged);
  EXPECT_FALSE(std::filesystem::exists(profilePath_ + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedProfile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

}  // namespace
