#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "temp_dir.h"

namespace {

using kernel::Error;

TEST(EditName, PatternTable) {
  kernel::Settings s;
  s.codePage = kernel::kCodePage850;
  kernel::Configure(s);
  struct Case {
    const char* source;
    const char* pattern;
    Error error;
    const char* result;
  };
  const Case cases[] = {
      {"FILE.TXT", "*.BAK", Error::None, "FILE.BAK"},
      {"FILE.TXT", "*", Error::None, "FILE.TXT"},         // no period: the whole name
      {"FILE.TXT", "*.*", Error::None, "FILE.TXT"},
      {"README", "*.*", Error::None, "README"},            // no extension, no period
      {"README", "*.DOC", Error::None, "README.DOC"},
      {"FILE.TXT", "?I??.X*", Error::None, "FILE.XXT"},    // literals replace, "?" copies
      {"AB.C", "????.?", Error::None, "AB.C"},              // "?" past the end copies nothing
      {"FILE.TXT", "NEW.*", Error::None, "NEW.TXT"},
      {"FILE.TXT", "X*", Error::None, "XILE.TXT"},
      {"ARCHIVE.TAR.GZ", "*.ZIP", Error::None, "ARCHIVE.TAR.ZIP"},  // the last period splits the source
      {"FILE.TXT", "", Error::InvalidName, nullptr},
      {"FILE.TXT", "DIR\\*", Error::InvalidName, nullptr},
      {"FILE.TXT", "a/b", Error::InvalidName, nullptr},
      {"FILE.TXT", ".", Error::InvalidName, nullptr},     // an empty result
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(kernel::EditName(c.source, c.pattern, 259, out), c.error) << c.source << " " << c.pattern;
    EXPECT_EQ(out, c.result ? c.result : "unchanged") << c.source << " " << c.pattern;
  }
  std::string out = "unchanged";
  EXPECT_EQ(kernel::EditName("LONGNAME.TXT", "*", 5, out), Error::BufferOverflow);
  EXPECT_EQ(out, "unchanged");
}

TEST(EditName, QuestionMarksCopyWholeDoubleByteCharacters) {
  kernel::Settings s;
  s.codePage = kernel::kCodePage932;
  kernel::Configure(s);
  std::string out;
  // "\x83\x41" is one character; "?" takes it whole, and the next "?" the "B".
  ASSERT_EQ(kernel::EditName("\x83\x41" "B.TXT", "??.DOC", 259, out), Error::None);
  EXPECT_EQ(out, "\x83\x41" "B.DOC");
}

TEST(SearchPath, CurrentDirectoryFirstThenPath) {
  TempDir tmp;
  kernel::Settings s;
  s.drives['C'] = tmp / "c";
  std::filesystem::create_directories(tmp / "c/Tools");
  kernel::Configure(s);
  tmp.Write("bin1/tool", "1");
  tmp.Write("bin2/tool", "2");
  tmp.Write("bin2/other", "2");
  tmp.Write("c/Tools/tool", "c");
  setenv("PATH", ((tmp / "bin1").string() + ":" + (tmp / "bin2").string()).c_str(), 1);

  std::string found;
  ASSERT_EQ(kernel::SearchPath("tool", found), Error::None);
  EXPECT_EQ(found, (tmp / "bin1/tool").string());
  ASSERT_EQ(kernel::SearchPath("other", found), Error::None);
  EXPECT_EQ(found, (tmp / "bin2/other").string());
  ASSERT_EQ(kernel::ChangeDirectory("C:\\TOOLS"), Error::None);
  ASSERT_EQ(kernel::SearchPath("TOOL", found), Error::None);
  EXPECT_EQ(found, "C:\\Tools\\tool");  // the current directory comes first, in drive terms
  EXPECT_EQ(kernel::SearchPath("missing", found), Error::FileNotFound);
  EXPECT_EQ(kernel::SearchPath("C:\\none\\tool", found), Error::FileNotFound);
  ASSERT_EQ(kernel::SearchPath((tmp / "bin2/tool").string(), found), Error::None);
  EXPECT_EQ(found, (tmp / "bin2/tool").string());
}

}  // namespace
