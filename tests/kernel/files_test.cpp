/*
 * Exercises reading, writing, attributes and extended attributes of files through drive paths,
 * with C: mapped to a fresh temporary directory. Tests prepare files on the host side, act on them
 * through the kernel calls and compare the results, including the error for each kind of failure.
 * The extended attribute test also reads the Linux attribute directly, to tell what is stored from
 * what a query answers.
 */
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
  // The file is Data/file.bin on disk, so this open also shows that letter case is ignored.
  auto opened = kernel::File::Open("C:\\DATA\\FILE.BIN", kernel::OpenMode::Read);
  ASSERT_EQ(opened.Failure(), Error::None);
  kernel::File& f = *opened;
  EXPECT_EQ(f.QuerySize(), kernel::ErrorOr<uint64_t>(10u));
  // Four bytes before the end of ten is position 6, so the read into eight bytes below gets only
  // "6789".
  EXPECT_EQ(f.Seek(-4, kernel::SeekFrom::End), kernel::ErrorOr<uint64_t>(6u));
  std::vector<uint8_t> buf(8);
  EXPECT_EQ(f.Read(buf), kernel::ErrorOr<size_t>(4u));  // short only at the end of the file
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 4), "6789");
  f.Close();
  EXPECT_EQ(f.Read(buf).Failure(), Error::InvalidHandle);
}

TEST_F(Files, OpeningFailsClearly) {
  EXPECT_EQ(kernel::File::Open("C:\\missing.txt", kernel::OpenMode::Read).Failure(), Error::FileNotFound);
  std::filesystem::create_directory(tmp / "dir");
  EXPECT_EQ(kernel::File::Open("C:\\dir", kernel::OpenMode::Read).Failure(), Error::AccessDenied);
}

TEST_F(Files, WrittenDataReadsBack) {
  auto opened = kernel::File::Open("C:\\new.txt", kernel::OpenMode::CreateReadWrite);
  ASSERT_EQ(opened.Failure(), Error::None);
  kernel::File& f = *opened;
  const std::string text = "hello";
  EXPECT_EQ(f.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), kernel::ErrorOr<size_t>(5u));
  kernel::File moved = std::move(f);
  // The source of a move must give up the file, so that only one object owns it.
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(moved.QuerySize(), kernel::ErrorOr<uint64_t>(5u));
}

TEST_F(Files, AttributesMarkDirectories) {
  tmp.Write("plain.txt", "x");
  std::filesystem::create_directory(tmp / "sub");
  const auto plain = kernel::QueryFileAttributes("C:\\plain.txt");
  ASSERT_EQ(plain.Failure(), Error::None);
  EXPECT_EQ(*plain & kernel::kAttrDirectory, 0);
  const auto sub = kernel::QueryFileAttributes("C:\\SUB");
  ASSERT_EQ(sub.Failure(), Error::None);
  EXPECT_NE(*sub & kernel::kAttrDirectory, 0);
  EXPECT_EQ(kernel::QueryFileAttributes("C:\\none").Failure(), Error::FileNotFound);
}

// Some file systems refuse user attributes, so the test tries one on the file itself and removes
// it again to leave no trace.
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
  auto got = kernel::QueryExtendedAttribute("C:\\prog", ".ICON", answer);
  ASSERT_EQ(got.Failure(), Error::None);
  size_t used = *got;
  // The data starts at 18: 8 bytes come before the name, 5 letters and a terminator fill 8 to 13,
  // and a 4-byte prefix fills 14 to 17. With 5 icon bytes the answer takes 23.
  ASSERT_EQ(used, 18u + icon.size());
  EXPECT_EQ(answer[0] | answer[1] << 8, static_cast<int>(used));  // list length
  EXPECT_EQ(answer[5], 5);                                          // name length
  EXPECT_EQ(answer[6] | answer[7] << 8, 4 + static_cast<int>(icon.size()));  // value length with its prefix
  // Reading it as a C string also needs the terminator at offset 13.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&answer[8])), ".ICON");
  // The second half of the prefix repeats the length of the data without the prefix, here 5.
  EXPECT_EQ(answer[16] | answer[17] << 8, static_cast<int>(icon.size()));
  EXPECT_EQ(std::vector<uint8_t>(answer.begin() + 18, answer.begin() + 18 + icon.size()), icon);

  std::vector<uint8_t> small(10);
  // Ten bytes cannot hold the 23 of the answer, and the query reports that instead of cutting it
  // short.
  EXPECT_EQ(kernel::QueryExtendedAttribute("C:\\prog", ".ICON", small).Failure(), Error::BufferOverflow);

  ASSERT_EQ(kernel::SetExtendedAttribute("C:\\prog", ".ICON", {}), Error::None);
  // Setting an empty value leaves no attribute. The answer then ends after the name, at 14 bytes,
  // without even the prefix.
  EXPECT_EQ(kernel::QueryExtendedAttribute("C:\\prog", ".ICON", answer), kernel::ErrorOr<size_t>(14u));
  EXPECT_EQ(answer[6] | answer[7] << 8, 0);  // absent: the query succeeds with no value
  // A missing file is an error, unlike a missing attribute.
  EXPECT_EQ(kernel::QueryExtendedAttribute("C:\\gone", ".ICON", answer).Failure(), Error::FileNotFound);
}

}  // namespace
