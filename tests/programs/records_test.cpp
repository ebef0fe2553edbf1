/*
 * Checks the byte layouts that callers and the program-list service exchange: definition records,
 * title lists and order records. No store is opened; each test builds a buffer by hand or with
 * WriteDetails and reads it back. Expected offsets are written as plain numbers, so a change of
 * layout shows up here even when writer and reader still agree with each other.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "programs/programs.h"

using namespace programs;

TEST(DetailsRecord, WriteThenReadGivesTheSameDefinition) {
  ProgramDefinition def;
  def.type = kTypeVantry;
  def.flags = kFlagHidden;
  def.title = "Editor";
  def.executable = "/usr/bin/editor";
  def.parameters = "%";
  def.directory = "";  // present but empty differs from none
  def.position.cx = 640;
  def.position.flags = profile::WindowPos::kFlagMove;
  std::vector<uint8_t> buf(DetailsSize(def));
  // The fixed part takes 64 bytes, then each text with its terminator: "Editor" 7, the path 16,
  // "%" 2 and the empty directory 1, together 90.
  EXPECT_EQ(buf.size(), 64u + 7 + 16 + 2 + 1);
  ASSERT_EQ(WriteDetails(def, buf), buf.size());
  EXPECT_EQ(le::GetU32(buf, 0), 64u);
  EXPECT_EQ(buf[4], kTypeVantry);
  EXPECT_EQ(le::GetU32(buf, 12), 64u);  // the title right after the record
  EXPECT_EQ(le::GetU32(buf, 28), 0u);   // no icon
  EXPECT_EQ(le::GetU16(buf, 36 + 4), 640u);
  EXPECT_EQ(ReadDetails(buf), def);

  DetailsRecord rec(buf);
  EXPECT_EQ(rec.Title(), "Editor");
  EXPECT_EQ(rec.Directory(), "");
  EXPECT_FALSE(rec.Icon());
  EXPECT_EQ(rec.Position().cx, 640);

  // One byte too few makes the writer answer 0 instead of cutting a text short.
  std::vector<uint8_t> small(buf.size() - 1);
  EXPECT_EQ(WriteDetails(def, small), 0u);
}

// Texts may sit anywhere after the record, as in the 260-byte slots of a work buffer.
TEST(DetailsRecord, TextsAnywhereInTheBufferAndBadOffsets) {
  std::vector<uint8_t> buf(64 + 3 * 260, 0);
  le::PutU32(buf, 0, 64);
  auto put = [&](size_t field, size_t at, const char* text) {
    le::PutU32(buf, field, static_cast<uint32_t>(at));
    std::memcpy(buf.data() + at, text, std::strlen(text) + 1);
  };
  // The title goes in the third slot, at 584, and the executable in the first, at 64, so the
  // reader must follow offsets and not assume an order.
  put(12, 64 + 2 * 260, "Title");
  put(16, 64, "prog");
  auto def = ReadDetails(buf);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->title, "Title");
  EXPECT_EQ(def->executable, "prog");
  EXPECT_FALSE(def->parameters);

  struct Case {
    const char* what;
    uint32_t offset;
    bool terminate;
  };
  for (const auto& c : std::vector<Case>{{"inside the record", 8, true},
                                         {"past the end", static_cast<uint32_t>(buf.size()), true},
                                         {"far past the end", 0xFFFFFFF0u, true},
                                         {"no terminator", static_cast<uint32_t>(buf.size() - 4), false}}) {
    // Only the parameters offset, at byte 20, is spoilt. One bad text makes ReadDetails refuse the
    // whole record, while DetailsRecord answers none for that text.
    auto copy = buf;
    if (!c.terminate) std::memset(copy.data() + copy.size() - 4, 'x', 4);
    le::PutU32(copy, 20, c.offset);
    EXPECT_FALSE(ReadDetails(copy)) << c.what;
    EXPECT_FALSE(DetailsRecord(copy).Parameters()) << c.what;
  }
  std::span<const uint8_t> truncated(buf.data(), 63);
  EXPECT_FALSE(ReadDetails(truncated));
  DetailsRecord shortRec(truncated);
  EXPECT_FALSE(shortRec.Valid());
  EXPECT_EQ(shortRec.Type(), 0);
  EXPECT_FALSE(shortRec.Title());
  EXPECT_EQ(shortRec.Position(), profile::WindowPos{});
}

TEST(TitleRecords, ReadChecksEveryOffset) {
  std::vector<uint8_t> buf(2 * 16 + 4, 0);
  le::PutU32(buf, 0, 0x10001);
  buf[4] = 3;
  buf[5] = 0x01;
  le::PutU32(buf, 12, 32);
  le::PutU32(buf, 16, 0x10002);
  le::PutU32(buf, 28, 34);
  std::memcpy(buf.data() + 32, "a\0b\0", 4);
  auto titles = ReadTitles(buf, 2);
  ASSERT_TRUE(titles);
  EXPECT_EQ((*titles)[0].handle, 0x10001u);
  EXPECT_EQ((*titles)[0].flags, 1);
  EXPECT_EQ((*titles)[1].title, "b");
  // Three entries would need 48 bytes, but the buffer has 36.
  EXPECT_FALSE(ReadTitles(buf, 3));
  le::PutU32(buf, 28, 99);
  EXPECT_FALSE(ReadTitles(buf, 2));
}

TEST(OrderRecord, NamesAndEntries) {
  EXPECT_EQ(OrderAppName(12u << 16), "VY_ProgramList012");
  EXPECT_EQ(OrderAppName(1u << 16), "VY_ProgramList001");
  EXPECT_EQ(OrderAppName(999u << 16), "VY_ProgramList999");
  EXPECT_EQ(OrderAppName(1000u << 16), "");
  // The ten bytes after the second entry are too few for a third and must be ignored.
  std::vector<uint8_t> rec(2 * kOrderEntrySize + 10, 0);
  le::PutU32(rec, 0, 7);
  le::PutU32(rec, kOrderEntrySize, 9);
  EXPECT_EQ(ReadOrderHandles(rec), (std::vector<ProgramHandle>{7, 9}));
}

TEST(Handles, Kinds) {
  // A group has its number in the high 16 bits and zero below; a program needs both halves.
  EXPECT_TRUE(IsGroupHandle(0x00030000));
  EXPECT_FALSE(IsGroupHandle(0x00030001));
  EXPECT_FALSE(IsGroupHandle(kGroupList));
  EXPECT_FALSE(IsGroupHandle(0));
  EXPECT_TRUE(IsProgramHandle(0x00030001));
  EXPECT_FALSE(IsProgramHandle(0x00000001));
  EXPECT_EQ(GroupOf(0x00030005), 0x00030000u);
}
