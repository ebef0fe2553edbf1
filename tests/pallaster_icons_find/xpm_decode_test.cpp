// XPM icon text read into pels: small files to the pels they hold (the colour forms X knows, the
// keys in their order, two characters a pel, comments between the strings, the hot spot), and
// damaged, oversized and ambiguous files refused with their reason.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "icon_files.h"
#include "xdg/xdg.h"

namespace {

using icons_test::XpmText;

// The text is copied byte for byte, so a NUL inside it reaches DecodeXpm as well. The message is
// passed on only when a caller hands in a string.
std::optional<xdg::XpmImage> Decode(const std::string& text, std::string* error = nullptr) {
  const std::vector<uint8_t> data(text.begin(), text.end());
  return xdg::DecodeXpm(data, error);
}

// A transparent pel is zero in all four bytes, which keeps it apart from opaque black, 0xFF000000.
constexpr uint32_t kNone = 0;

// One file and the image it must give. The pels are listed row by row from the top, width times
// height of them, each as alpha, red, green and blue from the high byte down; hotX and hotY are
// compared only when hasHotspot is set.
struct PelCase {
  const char* what;
  std::string text;
  int32_t width, height;
  std::vector<uint32_t> argb;
  bool hasHotspot = false;
  int32_t hotX = 0, hotY = 0;
};

TEST(XpmDecoding, SmallFilesGiveTheirPels) {
  const PelCase cases[] = {
      {"rows top first, None transparent", XpmText({". c None", "r c #FF0000", "b c blue"}, {"r.b", "bbr"}), 3, 2,
       {0xFFFF0000u, kNone, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u}},
      {"#rgb gives the high bits", XpmText({"x c #f80", "y c #fff000fff", "z c #123456789abc"}, {"xyz"}), 3, 1,
       {0xFFF08000u, 0xFFFF00FFu, 0xFF12569Au}},
      {"names as X spells them",
       XpmText({"a c SteelBlue", "b c steel blue", "c c LIGHT GREY", "d c gray50", "e c Transparent", "f c none"},
               {"abcdef"}),
       6, 1, {0xFF4682B4u, 0xFF4682B4u, 0xFFD3D3D3u, 0xFF7F7F7Fu, kNone, kNone}},
      {"keys c, then g, g4, m",
       XpmText({"a s border c red g gray50 m black", "b g gray50 m black", "c g4 white m black", "d m black",
                "e c nosuchcolour m white", "f m white g4 black"},
               {"abcdef"}),
       6, 1, {0xFFFF0000u, 0xFF7F7F7Fu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}},
      {"two characters a pel, blanks among them",
       XpmText({"   c None", ".. c navy", "X. c #00ff00"}, {"..X.  ", "  ..X."}, 2), 3, 2,
       {0xFF000080u, 0xFF00FF00u, kNone, kNone, 0xFF000080u, 0xFF00FF00u}},
      {"comments between the strings, and markers inside them",
       "/* XPM */\n/* made by hand */ static char * icon_xpm[] = {\n/* values */ \"2 1 2 1\", /* colours: */\n"
       "\"/ c #0000ff\",\n\"* c None\",\n/* pels */\n\"/*\"\n};\n",
       2, 1, {0xFF0000FFu, kNone}},
      {"a hot spot and extensions",
       "/* XPM */\nstatic char *i[] = {\n\"3 2 1 1 2 1 XPMEXT\",\n\"o c white\",\n\"ooo\",\n\"ooo\",\n"
       "\"XPMEXT note one\",\n\"XPMENDEXT\"\n};\n",
       3, 2, std::vector<uint32_t>(6, 0xFFFFFFFFu), true, 2, 1},
      {"a tab and CRLF line ends", "/* XPM */\r\nstatic char *i[] = {\r\n\"1\t1 1 1\",\r\n\"x\tc\t#010203\",\r\n\"x\"};\r\n",
       1, 1, {0xFF010203u}},
  };
  for (const PelCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto image = Decode(c.text, &error);
    // The image is optional, so the test must stop here before the lines below read through it. A
    // refusal ends the whole test, and the cases after it do not run.
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->argb, c.argb);
    EXPECT_EQ(image->hasHotspot, c.hasHotspot);
    if (c.hasHotspot) {
      EXPECT_EQ(image->hotX, c.hotX);
      EXPECT_EQ(image->hotY, c.hotY);
    }
  }
}

TEST(XpmDecoding, DamagedOversizedAndAmbiguousFilesAreRefusedWithTheirReason) {
  // The base for the cut files. The cuts look for pieces of the text XpmText writes: "width"
  // inside a comment, values beginning "2 2", and ".r" as the last string. If a find misses, npos
  // + 2 wraps round to 1 and leaves a single character, which is refused for another reason and
  // fails the case.
  const std::string good = XpmText({". c None", "r c red"}, {"r.", ".r"});
  // Undamaged, the file must decode; otherwise the cut files below could be refused for something
  // other than their cut.
  ASSERT_TRUE(Decode(good));
  // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, giving a plausible 1 x 1 image.
  // 1024 x 1024 keeps within the side limit but is refused because so short a file cannot hold
  // that many pels. The NUL case gives its length, 37, as the string would otherwise end at the
  // NUL, after 28 characters.
  const struct {
    const char* what;
    std::string text;
    const char* reason;  // a part of the message
  } cases[] = {
      {"empty", "", "does not begin with /* XPM */"},
      {"no XPM comment", "static char *icon[] = {\"1 1 1 1\", \". c red\", \".\"};", "does not begin with /* XPM */"},
      {"XPM 2", "! XPM2\n1 1 1 1\n. c red\n.\n", "does not begin with /* XPM */"},
      {"another first comment", "/* XBM */\nstatic char *i[] = {\"1 1 1 1\", \". c red\", \".\"};", "not an XPM 3 file"},
      {"no array", "/* XPM */\n\"1 1 1 1\", \". c red\", \".\"", "comes before the array's {"},
      {"cut in the rows", good.substr(0, good.size() - 7), "row 2 is not closed"},
      {"cut after a row", good.substr(0, good.rfind("\".r\"")), "the file ends before row 2"},
      {"cut in the values", good.substr(0, good.find("2 2") + 2), "the values string is not closed"},
      {"cut in a comment", good.substr(0, good.find("width") + 2), "a comment is not closed"},
      {"a short row", XpmText({". c None", "r c red"}, {"r.", "."}), "row 2 has 1 characters, not 2"},
      {"a long row", XpmText({". c None", "r c red"}, {"r.", "..."}), "row 2 has 3 characters, not 2"},
      {"too few rows", "/* XPM */\nstatic char *i[] = {\"2 3 1 1\", \". c red\", \"..\", \"..\"};\n",
       "the file ends before row 3"},
      {"a pel without a colour line", XpmText({". c None", "r c red"}, {"r.", ".q"}),
       "the pel \"q\" in row 2 has no colour line"},
      {"two colour lines for one pel", XpmText({". c None", "r c red", ". c blue"}, {"r.", ".r"}),
       "two colour lines are for the pel \".\""},
      {"two colour lines for one pair", XpmText({"ab c None", "ab c red"}, {"abab"}, 2),
       "two colour lines are for the pel \"ab\""},
      {"an unknown colour", XpmText({"x c nosuchcolour"}, {"x"}), "the colour of \"x\" is none of the forms"},
      {"five hexadecimal digits", XpmText({"x c #12345"}, {"x"}), "none of the forms"},
      {"not hexadecimal", XpmText({"x c #GG0000"}, {"x"}), "none of the forms"},
      {"a bare #", XpmText({"x c #"}, {"x"}), "none of the forms"},
      {"only a symbolic name", XpmText({"x s background"}, {"x"}), "none of the forms"},
      {"a key without a value", XpmText({"x c"}, {"x"}), "gives key c no value"},
      {"a key followed by a key", XpmText({"x c m black"}, {"x"}), "gives key c no value"},
      {"a key twice", XpmText({"x c red m black c blue"}, {"x"}), "gives key c twice"},
      {"no key", XpmText({"x red"}, {"x"}), "begins with \"red\", not a key"},
      {"a colour line without a colour", XpmText({"x"}, {"x"}), "gives no colour"},
      {"a colour line shorter than the pel", XpmText({"x"}, {"xxxx"}, 2), "shorter than a pel's characters"},
      {"no width", "/* XPM */\nstatic char *i[] = {\"0 1 1 1\", \". c red\", \"\"};\n", "1 to 1024 pels a side"},
      {"wider than 1024", XpmText({". c None"}, {std::string(1025, '.')}), "1025 x 1 pels"},
      {"taller than 1024", "/* XPM */\nstatic char *i[] = {\"1 100000 1 1\", \". c red\", \".\"};\n", "1 x 100000"},
      {"a side past 32 bits", "/* XPM */\nstatic char *i[] = {\"1 4294967297 1 1\", \". c red\", \".\"};\n",
       "not a number"},
      {"more pels than the file holds", "/* XPM */\nstatic char *i[] = {\"1024 1024 1 1\", \". c red\", \".\"};\n",
       "too short for 1 colours and 1024 x 1024 pels"},
      {"absurd colours", "/* XPM */\nstatic char *i[] = {\"1 1 4000000000 1\", \". c red\", \".\"};\n",
       "4000000000 colours"},
      {"absurd characters a pel", "/* XPM */\nstatic char *i[] = {\"1 1 1 2000000000\", \". c red\", \".\"};\n",
       "2000000000 characters a pel"},
      {"a comment inside the values", "/* XPM */\nstatic char *i[] = {\"1 1 1 /* 2000000000 */ 1\", \". c red\", \".\"};\n",
       "is not width, height"},
      {"values not numbers", "/* XPM */\nstatic char *i[] = {\"a b c d\", \". c red\", \".\"};\n", "\"a\", not a number"},
      {"a negative size", "/* XPM */\nstatic char *i[] = {\"-1 1 1 1\", \". c red\", \".\"};\n", "not a number"},
      {"a hot spot outside", "/* XPM */\nstatic char *i[] = {\"1 1 1 1 1 0\", \". c red\", \".\"};\n",
       "the hot spot 1,0 lies outside"},
      {"half a hot spot", "/* XPM */\nstatic char *i[] = {\"1 1 1 1 0\", \". c red\", \".\"};\n", "is not width"},
      {"text between strings", "/* XPM */\nstatic char *i[] = {\"1 1 1 1\" junk \". c red\", \".\"};\n",
       "unexpected text before colour line 1"},
      {"a string over two lines", "/* XPM */\nstatic char *i[] = {\"1 1 1 1\", \". c\nred\", \".\"};\n",
       "colour line 1 is not closed"},
      {"a NUL", std::string("/* XPM */\n\"1 1 1 1\",\n\". c re\0d\",\n\".\"\n", 37), "it holds a NUL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Decode(c.text, &error));
    // The reason is looked for anywhere in the message, so the wording around it may change
    // without breaking the case. A message without it is printed in full.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Larger than an icon file may be, whatever it holds.
  std::vector<uint8_t> huge(xdg::kMaxXpmBytes + 1, ' ');
  // A good file at the front, blanks after it, one byte over the limit: the size is what has to
  // refuse it, not its first characters.
  std::copy(good.begin(), good.end(), huge.begin());
  std::string error;
  EXPECT_FALSE(xdg::DecodeXpm(huge, &error));
  // Compared whole, unlike the table's reasons, so a change to the limit that alters the message
  // has to be made here too.
  EXPECT_EQ(error, "the file is larger than 4 MiB");
}

}  // namespace
