/*
 * Runs the program at PNG2PTR_PATH as a separate process and judges it by its exit status and the
 * files it leaves. Each test gets its own directory, writes its inputs there and runs the tool
 * through the shell; output from a successful run is decoded with IconFromData.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "gpi/icon.h"
#include "test_images.h"

namespace {

namespace fs = std::filesystem;

class Png2Ptr : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("png2ptr_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& data) {
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool gets its path.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return p.string();
  }
  static std::vector<uint8_t> Read(const fs::path& p) {
    // A missing file reads as empty, so the caller's size check fails instead of file_size
    // throwing.
    std::vector<uint8_t> out(fs::exists(p) ? fs::file_size(p) : 0);
    std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return out;
  }
  // std::system returns a wait status, not the plain exit code, so callers compare it only with 0.
  int Run(const std::string& args) { return std::system((std::string(PNG2PTR_PATH) + " " + args + " 2>/dev/null").c_str()); }

  fs::path dir_;
};

std::vector<uint32_t> Corner(int32_t w, int32_t h) {
  std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  argb[0] = 0xFFFF0000u;  // the top-left pel is red and opaque, the rest transparent
  return argb;
}

TEST_F(Png2Ptr, ConvertsOneImageAndAnArray) {
  const std::string a = Write("a.png", gpi_test::EncodePng(32, 32, Corner(32, 32)));
  const std::string b = Write("b.png", gpi_test::EncodePng(16, 16, Corner(16, 16)));
  ASSERT_EQ(Run("--hotspot 0,0 " + a + " -o " + (dir_ / "one.ptr").string()), 0);
  const std::vector<uint8_t> one = Read(dir_ / "one.ptr");
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(one[0], 'C');
  const gpi::IconPtr icon = gpi::IconFromData(one);
  ASSERT_NE(icon, nullptr);
  // The command line counts the hotspot from the top left, so 0,0 in a 32-high image becomes y =
  // 31.
  EXPECT_EQ(icon->hotspot, (gpi::Point{0, 31}));
  EXPECT_EQ(icon->color.At({0, 31}), 0xFF0000u);
  EXPECT_TRUE(icon->mask.At({1, 63}));  // transparent next to it

  ASSERT_EQ(Run(b + " " + a + " -o " + (dir_ / "two.ptr").string()), 0);
  const std::vector<uint8_t> two = Read(dir_ / "two.ptr");
  ASSERT_GE(two.size(), 16u);
  EXPECT_EQ(two[0], 'B');
  EXPECT_EQ(two[14], 'C');
  EXPECT_EQ(gpi::IconFromData(two, {16, 16})->Width(), 16);
}

TEST_F(Png2Ptr, BadInputFailsAndLeavesNoFile) {
  const std::string junk = Write("junk.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  const std::string good = Write("good.png", gpi_test::EncodePng(8, 8, Corner(8, 8)));
  const std::string out = (dir_ / "out.ptr").string();
  EXPECT_NE(Run(junk + " -o " + out), 0);
  EXPECT_NE(Run((dir_ / "missing.png").string() + " -o " + out), 0);
  // Columns run from 0 to 7, so 8 is the first hotspot outside.
  EXPECT_NE(Run("--hotspot 8,0 " + good + " -o " + out), 0);
  EXPECT_NE(Run("--size 0x4 " + good + " -o " + out), 0);
  EXPECT_NE(Run(good), 0);
  // Checked once after the failures, since the runs with -o share this path.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(out + ".tmp"));
}

}  // namespace
