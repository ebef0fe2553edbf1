/*
 * Checks how EditName builds a new name from a source name and a pattern, and where SearchPath
 * looks for a program. The EditName tests set the code page first, since it decides what counts as
 * one character for "?". The SearchPath test puts files of the same name in several directories,
 * so the path returned shows which one was found first.
 */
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
    const auto out = kernel::EditName(c.source, c.pattern, 259);
    EXPECT_EQ(out.Failure(), c.error) << c.source << " " << c.pattern;
    // A null result marks the cases that must fail.
    if (c.result) {
      EXPECT_EQ(out.ValueOr("none"), c.result) << c.source << " " << c.pattern;
    }
  }
  // The result would have 12 characters, over the limit of 5.
  EXPECT_EQ(kernel::EditName("LONGNAME.TXT", "*", 5).Failure(), Error::BufferOverflow);
}

TEST(EditName, QuestionMarksCopyWholeDoubleByteCharacters) {
  kernel::Settings s;
  s.codePage = kernel::kCodePage932;
  // The trail byte 0x41 is also the letter A, so copying byte by byte would split the character
  // and lose the B.
  kernel::Configure(s);
  // "\x83\x41" is one character; "?" takes it whole, and the next "?" the "B".
  EXPECT_EQ(kernel::EditName("\x83\x41" "B.TXT", "??.DOC", 259), kernel::ErrorOr<std::string>("\x83\x41" "B.DOC"));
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

  using Found = kernel::ErrorOr<std::string>;
  // The current directory, the root of C:, has no tool of its own, so the order of PATH decides
  // and bin1 wins over bin2.
  EXPECT_EQ(kernel::SearchPath("tool"), Found((tmp / "bin1/tool").string()));
  EXPECT_EQ(kernel::SearchPath("other"), Found((tmp / "bin2/other").string()));
  ASSERT_EQ(kernel::ChangeDirectory("C:\\TOOLS"), Error::None);
  EXPECT_EQ(kernel::SearchPath("TOOL"), Found("C:\\Tools\\tool"));  // the current directory comes first, in drive terms
  EXPECT_EQ(kernel::SearchPath("missing").Failure(), Error::FileNotFound);
  // A name with a directory is looked for only there; otherwise the tool in bin1 would be found.
  EXPECT_EQ(kernel::SearchPath("C:\\none\\tool").Failure(), Error::FileNotFound);
  EXPECT_EQ(kernel::SearchPath((tmp / "bin2/tool").string()), Found((tmp / "bin2/tool").string()));
}

}  // namespace
