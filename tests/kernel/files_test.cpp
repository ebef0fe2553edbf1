#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <vector>

#include "kernel/kernel.h"
#include "temp_dir.h"

namespace {

using kernel::Error;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::Settings s;
    s.drives['C'] = tmp.path();
    kernel::Configure(s);
  }
  TempDir tmp;
};

TEST_F(Files, OpenReadSeekAndSize) {
  tmp.Write("Data/file.bin", "0123456789");
  kernel::File f;
  ASSERT_EQ(kernel::File::Open("C:\\DATA\\FILE.BIN", kernel::OpenMode::Read, f), Error::None);
  uint64_t size = 0, at = 0;
  ASSERT_EQ(f.QuerySize(size), Error::None);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(f.Seek(-4, kernel::SeekFrom::End, at), Error::None);
  EXPECT_EQ(at, 6u);
  std::vector<uint8_t> buf(8);
  size_t got = 0;
  ASSERT_EQ(f.Read(buf, got), Error::None);
  EXPECT_EQ(got, 4u);  // short only at the end of the file
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 4), "6789");
  f.Close();
  EXPECT_EQ(f.Read(buf, got), Error::InvalidHandle);
}

TEST_F(Files, OpeningFailsClearly) {
  kernel::File f;
  EXPECT_EQ(kernel::File::Open("C:\\missing.txt", kernel::OpenMode::Read, f), Error::FileNotFound);
  std::filesystem::create_directory(tmp / "dir");
  EXPECT_EQ(kernel::File::Open("C:\\dir", kernel::OpenMode::Read, f), Error::AccessDenied);
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(Files, WrittenDataReadsBack) {
  kernel::File f;
  ASSERT_EQ(kernel::File::Open("C:\\new.txt", kernel::OpenMode::CreateReadWrite, f), Error::None);
  const std::string text = "hello";
  size_t written = 0;
  ASSERT_EQ(f.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, written), Error::None);
  EXPECT_EQ(written, 5u);
  kernel::File moved = std::move(f);
  EXPECT_FALSE(f.IsOpen());
  uint64_t size = 0;
  ASSERT_EQ(moved.QuerySize(size), Error::None);
  EXPECT_EQ(size, 5u);
}

TEST_F(Files, AttributesMarkDirectories) {
  tmp.Write("plain.txt", "x");
  std::filesystem::create_directory(tmp / "sub");
  uint16_t attrs = 0;
  ASSERT_EQ(kernel::QueryFileAttributes("C:\\plain.txt", attrs), Error::None);
  EXPECT_EQ(attrs & kernel::kAttrDirectory, 0);
  ASSERT_EQ(kernel::QueryFileAttributes("C:\\SUB", attrs), Error::None);
  EXPECT_NE(attrs & kernel::kAttrDirectory, 0);
  EXPECT_EQ(kernel::QueryFileAttributes("C:\\none", attrs), Error::FileNotFound);
}

bool UserAttributesWork(const std::filesystem::path& p) {
  if (setxattr(p.c_str(), "user.probe", "x", 1, 0) != 0) return false;
  removexattr(p.c_str(), "user.probe");
  return true;
}

TEST_F(Files, IconAttributeAnswersTheAttributeListLayout) {
  std::filesystem::path prog = tmp.Write("prog", "#!/bin/sh\n");
  if (!UserAttributesWork(prog)) GTEST_SKIP() << "no user attributes on " << tmp.path();
  const std::vector<uint8_t> icon = {'C', 'I', 1, 2, 3};
  ASSERT_EQ(kernel::SetExtendedAttribute("C:\\prog", ".ICON", icon), Error::None);
  char raw[16] = {};
  ASSERT_EQ(getxattr(prog.c_str(), "user.ICON", raw, sizeof raw), 5);  // the Linux attribute holds the data alone

  std::vector<uint8_t> answer(65535);
  size_t used = 0;
  ASSERT_EQ(kernel::QueryExtendedAttribute("C:\\prog", ".ICON", answer, used), Error::None);
  ASSERT_EQ(used, 18u + icon.size());
  EXPECT_EQ(answer[0] | answer[1] << 8, static_cast<int>(used));  // list length
  EXPECT_EQ(answer[5], 5);                                          // name length
  EXPECT_EQ(answer[6] | answer[7] << 8, 4 + static_cast<int>(icon.size()));  // value length with its prefix
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&answer[8])), ".ICON");
  EXPECT_EQ(answer[16] | answer[17] << 8, static_cast<int>(icon.size()));
  EXPECT_EQ(std::vector<uint8_t>(answer.begin() + 18, answer.begin() + 18 + icon.size()), icon);

  std::vector<uint8_t> small(10);
  EXPECT_EQ(kernel::QueryExtendedAttribute("C:\\prog", ".ICON", small, used), Error::BufferOverflow);

  ASSERT_EQ(kernel::SetExtendedAttribute("C:\\prog", ".ICON", {}), Error::None);
  ASSERT_EQ(kernel::QueryExtendedAttribute("C:\\prog", ".ICON", answer, used), Error::None);
  EXPECT_EQ(answer[6] | answer[7] << 8, 0);  // absent: the query succeeds with no value
  EXPECT_EQ(used, 14u);
  EXPECT_EQ(kernel::QueryExtendedAttribute("C:\\gone", ".ICON", answer, used), Error::FileNotFound);
}

}  // namespace
