#include <gtest/gtest.h>

#include "kernel/kernel.h"

namespace {

using kernel::Error;

TEST(CodePage, LeadByteRanges) {
  using Ranges = kernel::ErrorOr<kernel::DbcsRanges>;
  EXPECT_EQ(kernel::QueryDbcsRanges(932), Ranges(kernel::DbcsRanges{0x81, 0x9F, 0xE0, 0xFC, 0, 0}));
  for (uint16_t cp : {437, 850, 1208}) EXPECT_EQ(kernel::QueryDbcsRanges(cp), Ranges(kernel::DbcsRanges{})) << cp;
  EXPECT_EQ(kernel::QueryDbcsRanges(1252).Failure(), Error::InvalidParameter);
  EXPECT_EQ(kernel::SetCodePage(1252), Error::InvalidParameter);
}

TEST(CodePage, SteppingOverCharacters) {
  struct Case {
    uint16_t codePage;
    std::string text;
    size_t length;
  };
  const Case cases[] = {
      {932, "\x82\xA0x", 2},          // a double-byte character
      {932, "\x9F\x5C", 2},           // its trail byte may look like a backslash
      {932, "\xE0", 1},               // a lead byte at the end stands alone
      {932, std::string("\x81\0", 2), 1},  // so does one before the terminator
      {932, "\xA1", 1},               // half-width katakana are single bytes
      {850, "\x82\xA0", 1},
      {437, "\x9F\x5C", 1},
      {1208, "\xC3\xA9", 2},          // U+00E9
      {1208, "\xE2\x82\xAC", 3},      // U+20AC
      {1208, "\xF0\x9F\x98\x80", 4},  // U+1F600
      {1208, "\xC3", 1},              // broken sequences step one byte
      {1208, "\xC0\x80", 1},          // overlong form
      {1208, "\x80", 1},
      {850, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kernel::CharLength(c.text, c.codePage), c.length) << c.codePage;
}

TEST(CodePage, UpperCasingStaysInTheCodePage) {
  struct Case {
    uint16_t codePage;
    std::string text;
    std::string upper;
  };
  const Case cases[] = {
      {850, "abc xyz 1!", "ABC XYZ 1!"},
      {850, "\x81\x82\x85", "\x9A\x90\xB7"},  // u-umlaut, e-acute, a-grave have capitals in 850
      {437, "\x81\x82", "\x9A\x90"},
      {437, "\x85\xE0", "\x85\xE0"},          // a-grave has no capital in 437; alpha's capital isn't in 437
      {932, "ab\x82\x81\x82\x9A", "AB\x82\x60\x82\x79"},  // full-width a and z
      {932, "\x83\x41" "a", "\x83\x41" "A"},  // katakana unchanged, the "a" after it upper-cased
      {932, "\x81\x61", "\x81\x61"},          // a trail byte 0x61 is not a letter
      {1208, "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", "STRA\xC3\x9F" "E \xC3\x89T\xC3\x89"},  // sharp s stays
      {1208, "\xD0\xB6", "\xD0\x96"},         // Cyrillic zhe
      {1208, "\xC3", "\xC3"},
  };
  for (const Case& c : cases) EXPECT_EQ(kernel::UpperCased(c.text, c.codePage), c.upper) << c.codePage << " " << c.text;
}

TEST(CodePage, ConversionToUnicode) {
  EXPECT_EQ(kernel::ToUnicode("A\x81\xB0", 437), U"A\u00FC\u2591");
  EXPECT_EQ(kernel::ToUnicode("\xD5", 850), U"\u0131");
  EXPECT_EQ(kernel::ToUnicode("\x82\xA0\xB1" "a", 932), U"\u3042\uFF71a");
  EXPECT_EQ(kernel::ToUnicode("\x82", 932), U"\uFFFD");
  EXPECT_EQ(kernel::ToUnicode("\xE2\x82\xAC\xFF", 1208), U"\u20AC\uFFFD");
}

// The way in: a character the code page has becomes its bytes; one it lacks becomes nothing,
// never a look-alike or a question mark.
TEST(CodePage, ConversionFromUnicode) {
  struct Case {
    uint16_t codePage;
    char32_t c;
    std::string bytes;
  };
  const Case cases[] = {
      {1208, U'A', "A"},          {1208, U'\u00E9', "\xC3\xA9"},          {1208, U'\u20AC', "\xE2\x82\xAC"},
      {1208, U'\U0001F600', "\xF0\x9F\x98\x80"},                      {1208, 0xD800, ""},
      {850, U'\u00E9', "\x82"},    {850, U'\u20AC', ""},                   {850, U'\u03B1', ""},
      {437, U'\u2591', "\xB0"},    {437, U'\u00E9', "\x82"},               {932, U'\u3042', "\x82\xA0"},
      {932, U'\uFF71', "\xB1"},    {932, U'\u65E5', "\x93\xFA"},          {932, U'\U0001F600', ""},
      {850, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel::FromUnicode(c.c, c.codePage), c.bytes) << c.codePage << " U+" << std::hex << uint32_t(c.c);
    if (!c.bytes.empty()) {
      EXPECT_EQ(kernel::ToUnicode(c.bytes, c.codePage), std::u32string(1, c.c));
    }
  }
}

TEST(CodePage, TheDefaultComesFromTheLocale) {
  struct Case {
    const char* lang;
    uint16_t codePage;
  };
  const Case cases[] = {{"de_DE.UTF-8", 1208}, {"ja_JP.SJIS", 932}, {"en_US.IBM437", 437}, {"C", 850}};
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    kernel::Configure(kernel::Settings{});
    EXPECT_EQ(kernel::QueryCodePage(), c.codePage) << c.lang;
  }
  kernel::Settings chosen;
  chosen.codePage = 437;
  kernel::Configure(chosen);
  EXPECT_EQ(kernel::QueryCodePage(), 437);
  ASSERT_EQ(kernel::SetCodePage(932), Error::None);
  EXPECT_EQ(kernel::CharLength("\x82\xA0"), 2u);  // the active code page is used by default
}

TEST(CountryInfo, FromTheLocaleOrByNumber) {
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", "de_DE.UTF-8", 1);
  kernel::Configure(kernel::Settings{});
  const auto system = kernel::QueryCountryInfo(0);
  ASSERT_EQ(system.Failure(), Error::None);
  EXPECT_EQ(system->country, 49);
  EXPECT_EQ(system->decimalSeparator, ',');
  EXPECT_EQ(system->codePage, 1208);
  const auto japan = kernel::QueryCountryInfo(81);
  ASSERT_EQ(japan.Failure(), Error::None);
  EXPECT_EQ(japan->dateFormat, 2);
  EXPECT_EQ(kernel::QueryCountryInfo(999).Failure(), Error::InvalidParameter);
}

}  // namespace
