// The pointer resources of segmented executables: which one becomes the program's icon, read from
// files the tests build, and the reads the walk makes before it chooses.
#include <gtest/gtest.h>

#include <cstring>

#include "icon_files.h"
#include "launch/exe_resources.h"
#include "launch/program_icon.h"
#include "starter_fixture.h"

namespace {

using icons_test::PointerArray;
using icons_test::PointerRecord;
using icons_test::Resource;
using icons_test::SegmentedExe;
namespace fs = std::filesystem;

std::vector<uint8_t> NoIcon() { return std::vector<uint8_t>(64, 'x'); }

struct ExeCase {
  const char* name;
  std::vector<Resource> resources;
  int side;  // of the icon chosen, 0 for none
};

// Each pointer resource is as wide as ten times its id, so the chosen one shows by its size.
const ExeCase kCases[] = {
    {"MenuIdPicksTheMatchingPointer", {{1, 1, PointerRecord(10)}, {1, 2, PointerRecord(20)}, {3, 1, {1, 2, 3, 4}}}, 10},
    {"MenuAfterThePointersStillCounts", {{1, 2, PointerRecord(20)}, {1, 1, PointerRecord(10)}, {3, 1, {0, 0}}}, 10},
    {"NoMatchTakesTheFirstQualifying", {{3, 1, {0}}, {1, 2, PointerRecord(20)}, {1, 3, PointerRecord(30)}}, 20},
    {"NeitherMenuNorAcceleratorsTakesTheFirst", {{1, 3, PointerRecord(30)}, {1, 2, PointerRecord(20)}}, 30},
    {"AcceleratorTableGivesTheFrameIdToo", {{8, 2, {0}}, {1, 1, PointerRecord(10)}, {1, 2, PointerRecord(20)}}, 20},
    {"FirstMenuOrAcceleratorWins", {{8, 3, {0}}, {3, 2, {0}}, {1, 2, PointerRecord(20)}, {1, 3, PointerRecord(30)}}, 30},
    {"PointerWithoutSignatureIsPassedOver", {{3, 1, {0}}, {1, 1, NoIcon()}, {1, 2, PointerRecord(20)}}, 20},
    {"AnArrayOfIconsQualifies", {{1, 4, PointerArray(40)}}, 40},
    {"NoPointerResourcesNoIcon", {{3, 1, {0}}, {8, 1, {0}}}, 0},
    {"OnlyNonIconsNoIcon", {{1, 1, NoIcon()}}, 0},
};

class ExeResources : public pallaster_test::StarterTest, public testing::WithParamInterface<ExeCase> {};

TEST_P(ExeResources, TheFrameIdRuleChoosesThePointer) {
  const fs::path exe = dir_.Path() / "prog.exe";
  icons_test::WriteBytes(exe, SegmentedExe(GetParam().resources));
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  const gpi::IconPtr icon = pallaster::IconFromExecutable(exe.string(), scratch);
  if (GetParam().side == 0) {
    EXPECT_FALSE(icon);
  } else {
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), GetParam().side);
    EXPECT_EQ(icon->Height(), GetParam().side);
  }
}

INSTANTIATE_TEST_SUITE_P(Segmented, ExeResources, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExeCase>& p) { return std::string(p.param.name); });

// Before the choice only the two headers, the tables and 40 bytes of each pointer are read; then the
// chosen resource whole.
TEST(ExeResourceReads, OnlyHeadersTablesAndPointerHeadsBeforeTheChoice) {
  const auto file = SegmentedExe({{1, 1, PointerRecord(10)}, {1, 2, PointerRecord(20)}, {3, 2, {0}}, {1, 3, NoIcon()}});
  std::vector<std::pair<uint64_t, size_t>> reads;
  const pallaster::ReadAt read = [&](uint64_t at, std::span<uint8_t> into) {
    reads.emplace_back(at, into.size());
    if (at + into.size() > file.size()) return false;
    std::memcpy(into.data(), file.data() + at, into.size());
    return true;
  };
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  const auto found = pallaster::FindIconResource(read, scratch);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->nameId, 2);
  EXPECT_EQ(found->length, PointerRecord(20).size());
  ASSERT_EQ(reads.size(), 6u);  // old header, new header, table, segment entries, two pointer heads
  EXPECT_EQ(reads[0], (std::pair<uint64_t, size_t>{0, 64}));
  EXPECT_EQ(reads[1], (std::pair<uint64_t, size_t>{64, 64}));
  EXPECT_EQ(reads[2].second, 16u);
  EXPECT_EQ(reads[3].second, 32u);
  EXPECT_EQ(reads[4].second, 40u);
  EXPECT_EQ(reads[5].second, 40u);  // the walk ends at the match: resource 3 is never read
}

// Damaged files give no icon and read nothing outside themselves.
TEST(ExeResourceReads, DamagedHeadersGiveNoIcon) {
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  auto walk = [&](std::vector<uint8_t> file) {
    const pallaster::ReadAt read = [&](uint64_t at, std::span<uint8_t> into) {
      if (at > file.size() || into.size() > file.size() - at) return false;
      std::memcpy(into.data(), file.data() + at, into.size());
      return true;
    };
    return pallaster::FindIconResource(read, scratch).has_value();
  };
  const auto good = SegmentedExe({{1, 1, PointerRecord(10)}});
  EXPECT_TRUE(walk(good));
  auto cut = good;
  cut.resize(100);  // the new header is short
  EXPECT_FALSE(walk(cut));
  auto far = good;
  icons_test::Put16(far, 60, 0xFFFF);
  far[62] = 0xFF;  // the new header beyond the file
  EXPECT_FALSE(walk(far));
  auto many = good;
  icons_test::Put16(many, 64 + 52, 0xFFFF);  // more resource segments than the scratch holds
  EXPECT_FALSE(walk(many));
  auto shifted = good;
  shifted[64 + 50] = 200;  // an alignment shift no file can have
  EXPECT_FALSE(walk(shifted));
  auto elf = good;
  std::memcpy(elf.data(), "\x7f" "ELF", 4);
  EXPECT_FALSE(walk(elf));
}

}  // namespace
