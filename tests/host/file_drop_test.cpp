// The FileDrop record, its memory and the reading of dragged names, without an X server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>

#include "host/file_drop.h"
#include "host/host.h"

namespace host_test {
namespace {

TEST(FileDropRecord, BytesAreLaidOutLittleEndian) {
  host::FileDrop d{{300, -2}, host::kFileKindPrograms, 1, "/a\n/b c"};
  std::vector<uint8_t> b = host::WriteFileDrop(d);
  // The point comes first, two signed 16-bit values: 300 is 0x012C, so 2C 01, and -2 is FE FF. The
  // kind and oneStart follow in two bytes each, then the seven bytes of names and a closing NUL,
  // 16 bytes in all.
  const std::vector<uint8_t> want = {0x2C, 0x01, 0xFE, 0xFF, 2, 0, 1, 0, '/', 'a', '\n', '/', 'b', ' ', 'c', 0};
  EXPECT_EQ(b, want);
  host::FileDrop back;
  std::string error;
  ASSERT_TRUE(host::ReadFileDrop(b, back, error)) << error;
  EXPECT_EQ(back.at, d.at);
  EXPECT_EQ(back.fileKind, d.fileKind);
  EXPECT_EQ(back.oneStart, d.oneStart);
  EXPECT_EQ(back.names, d.names);
}

TEST(FileDropRecord, ReaderStopsAtTheFirstNulAndRefusesBrokenRecords) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    std::string names;
  };
  // The rows with a header share the same eight bytes, so only what follows decides. A lone NUL is
  // a valid record with empty names; a header without one is refused.
  const Case cases[] = {
      {"header only", {1, 0, 2, 0, 2, 0, 0, 0}, false, ""},
      {"empty", {}, false, ""},
      {"no NUL", {1, 0, 2, 0, 2, 0, 0, 0, 'a', 'b'}, false, ""},
      {"no names", {1, 0, 2, 0, 2, 0, 0, 0, 0}, true, ""},
      {"bytes after the NUL", {1, 0, 2, 0, 2, 0, 0, 0, 'a', 0, 'b'}, true, "a"},
      {"trailing newline", {1, 0, 2, 0, 2, 0, 0, 0, 'a', '\n', 0}, true, "a\n"},
  };
  for (const Case& c : cases) {
    host::FileDrop d;
    std::string error;
    EXPECT_EQ(host::ReadFileDrop(c.bytes, d, error), c.ok) << c.name;
    if (c.ok) EXPECT_EQ(d.names, c.names) << c.name;
    else EXPECT_FALSE(error.empty()) << c.name;
  }
}

// A newline ends a name rather than separating two, so a final one adds no empty name and a
// missing one loses nothing.
TEST(FileDropRecord, NamesSplitAtNewlines) {
  EXPECT_EQ(host::SplitDropNames("a\nb c\n"), (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(host::SplitDropNames("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(host::SplitDropNames("").empty());
}

// The memory can be replaced (the kernel's shareable memory will be); blocks go through it both ways.
struct Blocks {
  // Static because the memory's functions are plain pointers with no room for state. A block is
  // known by its data() address alone, so Size and Release need exactly the pointer Allocate
  // returned.
  static inline std::list<std::vector<uint8_t>> live;
  // The spare byte gives even a block of zero bytes an address of its own; Size takes it off
  // again, so 11 bytes asked for are held in 12 and reported as 11. The 0xAA fill keeps an
  // unwritten terminator from passing for a NUL.
  static void* Allocate(size_t n) { return live.emplace_back(n + 1, 0xAA).data(); }
  static size_t Size(const void* p) {
    for (auto& v : live)
      if (v.data() == p) return v.size() - 1;
    ADD_FAILURE() << "not a block of this memory";
    return 0;
  }
  static void Release(void* p) {
    // An unknown pointer removes nothing here; the test notices by the block still being in the
    // list.
    live.remove_if([p](const std::vector<uint8_t>& v) { return v.data() == p; });
  }
};

TEST(FileDropMemory, ReplacedMemoryAllocatesAndReleasesRecords) {
  host::SetFileDropMemory({Blocks::Allocate, Blocks::Size, Blocks::Release});
  void* block = host::NewFileDrop({{1, 2}, host::kFileKindOther, 0, "/x"});
  ASSERT_NE(block, nullptr);
  // Header and names share a single block.
  ASSERT_EQ(Blocks::live.size(), 1u);
  host::FileDrop d;
  std::string error;
  ASSERT_TRUE(host::ReadFileDrop(host::FileDropBytes(block), d, error)) << error;
  EXPECT_EQ(d.names, "/x");
  host::ReleaseFileDrop(block);
  EXPECT_TRUE(Blocks::live.empty());
  // The functions stay set beyond this test, so the default ones are put back, and only after the
  // block went back to the memory it came from.
  host::SetFileDropMemory({});

  void* heap = host::NewFileDrop({{1, 2}, host::kFileKindOther, 0, "/yz"});
  // Three bytes of name and the NUL: the size is the record's own, with no rounding by the heap.
  EXPECT_EQ(host::FileDropBytes(heap).size(), host::kFileDropHeaderBytes + 4);
  host::ReleaseFileDrop(heap);
}

TEST(FileDropMemory, NoMemoryMeansNoRecord) {
  // Size and release are null, so a failed allocation has to end the call before either is used.
  host::SetFileDropMemory({[](size_t) -> void* { return nullptr; }, nullptr, nullptr});
  EXPECT_EQ(host::NewFileDrop({{1, 2}, host::kFileKindOther, 0, "/x"}), nullptr);
  host::SetFileDropMemory({});
}

TEST(UriList, LocalFilesAreDecoded) {
  struct Case {
    const char* text;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"file:///a/b\r\nfile:///c%20d\r\n", {"/a/b", "/c d"}},
      {"file:///a\nfile:///b", {"/a", "/b"}},                  // bare newlines, no final one
      {"# comment\r\nfile:///a\r\n\r\n", {"/a"}},              // comments and empty lines
      {"FILE://localhost/a%2Fb", {"/a/b"}},                     // scheme in any case, localhost
      {"file://thishost/x", {"/x"}},                            // this computer by name
      {"file:///%C3%A9t%C3%A9", {"/\xC3\xA9t\xC3\xA9"}},        // bytes as the file system has them
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths;
    std::string error;
    EXPECT_TRUE(host::ParseUriList(c.text, "thishost", paths, error)) << c.text << ": " << error;
    EXPECT_EQ(paths, c.paths) << c.text;
  }
  std::vector<std::string> paths;
  std::string error;
  // The length is given because a plain literal would end at the first NUL: nine bytes of URI, two
  // of line end, two NULs.
  std::string withNul("file:///a\r\n\0\0", 13);
  EXPECT_TRUE(host::ParseUriList(withNul, "h", paths, error)) << error;  // a sender's terminating NULs
}

TEST(UriList, AnythingButLocalFilesRefusesTheWholeList) {
  // The first row has a good entry before the bad one, and still no path may come out. A NUL with
  // text after it is refused, unlike NULs at the very end.
  const std::string cases[] = {
      "file:///a\r\nhttp://x/y",
      "file://otherhost/a",
      "file:relative",
      "file:///a%0Db",
      "file:///a%2",
      "file:///a?q=1",
      std::string("file:///a\0b", 11),
      "file:///" + std::string(259, 'x'),  // 260 bytes with the slash
      "",
  };
  for (const std::string& text : cases) {
    std::vector<std::string> paths;
    std::string error;
    EXPECT_FALSE(host::ParseUriList(text, "thishost", paths, error)) << text;
    EXPECT_TRUE(paths.empty()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::vector<std::string> paths;
  std::string error;
  EXPECT_TRUE(host::ParseUriList("file:///" + std::string(258, 'x'), "h", paths, error)) << "259 bytes fit";
}

TEST(FileKind, ProgramsAreRegularFilesWithAnExecuteBit) {
  namespace fs = std::filesystem;
  // An array, since mkdtemp writes the final name into it.
  char tmpl[] = "/tmp/pallaster-kind-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // All files get the same script text, so only the mode can tell them apart. chmod sets it
  // afterwards because creation gives no execute bits and is subject to the umask.
  auto make = [&](const std::string& name, mode_t mode) {
    std::ofstream(dir + "/" + name) << "#!/bin/sh\n";
    chmod((dir + "/" + name).c_str(), mode);
    return dir + "/" + name;
  };
  std::string prog = make("prog", 0700), other = make("other", 0755), data = make("data", 0644);
  // With 0610 the group may execute but the owner may not: one execute bit of any class is enough.
  std::string groupOnly = make("group", 0610);
  // The link is judged by the file it leads to.
  symlink(prog.c_str(), (dir + "/link").c_str());
  EXPECT_TRUE(host::IsProgramFile(prog));
  EXPECT_TRUE(host::IsProgramFile(groupOnly));
  EXPECT_TRUE(host::IsProgramFile(dir + "/link"));
  EXPECT_FALSE(host::IsProgramFile(data));
  EXPECT_FALSE(host::IsProgramFile(dir));  // a folder has execute bits but is no program
  EXPECT_FALSE(host::IsProgramFile(dir + "/missing"));
  // One file that is no program makes the whole list kFileKindOther, and so does an empty list,
  // for which "all are programs" would otherwise hold trivially.
  std::vector<std::string> progs{prog, other}, mixed{prog, data}, none{};
  EXPECT_EQ(host::FileKindOf(progs), host::kFileKindPrograms);
  EXPECT_EQ(host::FileKindOf(mixed), host::kFileKindOther);
  EXPECT_EQ(host::FileKindOf(none), host::kFileKindOther);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace host_test
