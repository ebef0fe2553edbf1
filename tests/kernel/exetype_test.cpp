#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "kernel/kernel.h"
#include "temp_dir.h"

namespace {

using kernel::Error;

// A DOS header, optionally pointing at a new header at offset 64.
std::string MzHeader(bool newHeader) {
  std::string h(64, '\0');
  h[0] = 'M';
  h[1] = 'Z';
  h[0x18] = 0x40;
  if (newHeader) h[60] = 64;
  return h;
}

// A segmented executable whose header carries the given flags word.
std::string Segmented(uint16_t flags) {
  std::string ne(64, '\0');
  ne[0] = 'N';
  ne[1] = 'E';
  ne[12] = static_cast<char>(flags & 0xFF);
  ne[13] = static_cast<char>(flags >> 8);
  return MzHeader(true) + ne;
}

TEST(ExecutableType, KindsFromFileContent) {
  TempDir tmp;
  kernel::Settings s;
  s.drives['C'] = tmp.path();
  kernel::Configure(s);
  struct Case {
    const char* name;
    std::string content;
    uint16_t kind;
  };
  const Case cases[] = {
      {"script", "#!/bin/sh\necho hi\n", 2},
      {"dos.exe", MzHeader(false) + std::string(100, '\x90'), 0x20},
      {"tiny.com", "MZ", 0x20},
      {"full.exe", Segmented(0x0100), 1},
      {"window.exe", Segmented(0x0200), 2},
      {"pm.exe", Segmented(0x0300), 3},
      {"bound.exe", Segmented(0x0800 | 0x0200), 10},
      {"library.dll", Segmented(0x8000 | 0x0300), 0x10},
      {"other.exe", MzHeader(true) + "PE\0\0" + std::string(60, '\0'), 0},
  };
  for (const Case& c : cases) {
    tmp.Write(c.name, c.content);
    EXPECT_EQ(kernel::QueryExecutableType(std::string("C:\\") + c.name), kernel::ErrorOr<uint16_t>(c.kind)) << c.name;
  }
  // Damaged files fail cleanly or count by what can be read.
  std::string elf = "\x7F" "ELF\x02\x01\x01" + std::string(57, '\0');
  elf[16] = 3;                                    // a shared object ...
  elf[32] = '\x7F';                               // ... whose program headers lie far beyond the end
  elf[54] = 56;
  elf[56] = 1;
  std::string relocatable = elf;
  relocatable[16] = 1;
  std::string farNewHeader = MzHeader(false);
  farNewHeader[62] = 0x10;                        // the new header would lie past the end: a DOS program
  const std::pair<const char*, std::string> damaged[] = {
      {"short.elf", "\x7F" "ELF\x02"}, {"far.elf", elf}, {"object.o", relocatable}, {"empty", ""}, {"m", "M"}};
  for (const auto& [name, content] : damaged) {
    tmp.Write(name, content);
    EXPECT_EQ(kernel::QueryExecutableType(std::string("C:\\") + name).Failure(), Error::BadExecutableFormat) << name;
  }
  tmp.Write("far.exe", farNewHeader);
  EXPECT_EQ(kernel::QueryExecutableType("C:\\far.exe"), kernel::ErrorOr<uint16_t>(0x20));
  ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(kernel::QueryExecutableType("C:\\pipe").Failure(), Error::AccessDenied);  // and does not hang
  tmp.Write("notes.txt", "just words");
  EXPECT_EQ(kernel::QueryExecutableType("C:\\notes.txt").Failure(), Error::BadExecutableFormat);
  EXPECT_EQ(kernel::QueryExecutableType("C:\\missing.exe").Failure(), Error::FileNotFound);
  EXPECT_NE(kernel::QueryExecutableType(tmp.path().string()).Failure(), Error::None);
}

TEST(ExecutableType, ThisMachinesProgramsAndLibraries) {
  struct Case {
    const char* path;
    uint16_t kind;
  };
  const Case cases[] = {
      {"/bin/ls", 2},                             // a text program
      {"/usr/bin/xterm", 3},                      // links the X11 libraries
      {"/lib/x86_64-linux-gnu/libc.so.6", 0x10},  // runnable, yet a shared library
      {"/lib/x86_64-linux-gnu/libm.so.6", 0x10},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.path)) continue;
    EXPECT_EQ(kernel::QueryExecutableType(c.path), kernel::ErrorOr<uint16_t>(c.kind)) << c.path;
  }
}

}  // namespace
