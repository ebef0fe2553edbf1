#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "gpi/font.h"
#include "gpi/text.h"

namespace {

// The label-font search of the icon view: the first description that is not an outline font, has
// the display's resolutions and is 8 points (tenths divided by 10, truncated).
const gpi::FontMetrics* FindLabelFont(const std::vector<gpi::FontMetrics>& fonts) {
  const gpi::Size res = gpi::FontResolution();
  for (const gpi::FontMetrics& f : fonts)
    if (!(f.definition & gpi::kFontOutline) && f.xDeviceRes == res.cx && f.yDeviceRes == res.cy &&
        f.nominalPointSize / 10 == 8)
      return &f;
  return nullptr;
}
// The answer points into the list: a list that goes at the end of the statement is no use.
const gpi::FontMetrics* FindLabelFont(std::vector<gpi::FontMetrics>&&) = delete;

// Makes the "Helv" font with this match number the space's current font.
bool SelectHelv(gpi::Ps& ps, int32_t match) {
  gpi::FontAttrs attrs;
  attrs.faceName = "Helv";
  attrs.match = match;
  return gpi::CreateLogFont(ps, 1, attrs) == gpi::FontMatch::Exact && gpi::SetCharSet(ps, 1);
}

bool BitmapFontsInstalled() {
  return std::filesystem::exists("/usr/share/fonts/X11/75dpi/helvR08-ISO8859-1.pcf.gz");
}

TEST(Fonts, HelvEightPointSearchFindsTheBitmapFont) {
  if (!BitmapFontsInstalled()) GTEST_SKIP() << "xfonts-75dpi is not installed";
  const std::vector<gpi::FontMetrics> fonts = gpi::QueryFonts("Helv");
  ASSERT_GE(fonts.size(), 2u);
  EXPECT_TRUE(fonts.front().definition & gpi::kFontOutline);  // the search must skip it
  const gpi::FontMetrics* label = FindLabelFont(fonts);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->faceName, "Helv");
  EXPECT_EQ(label->nominalPointSize, 80);

  gpi::Ps ps;
  ASSERT_TRUE(SelectHelv(ps, label->match));
  const gpi::FontMetrics m = gpi::QueryFontMetrics(ps);
  // The 8-point Helvetica: 8 pels above the baseline, 2 below, no leading, narrow letters.
  EXPECT_EQ(m.maxAscender, 8);
  EXPECT_EQ(m.maxDescender, 2);
  EXPECT_EQ(m.maxBaselineExt, 10);
  EXPECT_EQ(m.externalLeading, 0);
  EXPECT_GE(m.averageCharWidth, 4);
  EXPECT_LE(m.averageCharWidth, 6);
  EXPECT_EQ(m.match, label->match);
  EXPECT_EQ(gpi::TextWidth(ps, "a"), 4);  // the font file's own advance
}

TEST(Fonts, LogicalFontMatching) {
  gpi::Ps ps;
  gpi::FontAttrs attrs;
  attrs.faceName = "helv";  // names compare without case
  attrs.match = 99999;      // no such font
  EXPECT_EQ(gpi::CreateLogFont(ps, 2, attrs), gpi::FontMatch::Default);
  attrs.faceName = "No Such Face";
  attrs.match = 0;
  EXPECT_EQ(gpi::CreateLogFont(ps, 3, attrs), gpi::FontMatch::Default);
  EXPECT_EQ(gpi::CreateLogFont(ps, 0, attrs), gpi::FontMatch::Error);
  EXPECT_EQ(gpi::CreateLogFont(ps, 255, attrs), gpi::FontMatch::Error);
  EXPECT_FALSE(gpi::SetCharSet(ps, 7));
  EXPECT_TRUE(gpi::SetCharSet(ps, 3));
  EXPECT_EQ(gpi::QueryFontMetrics(ps).faceName, "System Proportional");  // nearest: the system font
  EXPECT_TRUE(gpi::DeleteLogFont(ps, 3));
  EXPECT_FALSE(gpi::SetCharSet(ps, 3));
  EXPECT_TRUE(gpi::SetCharSet(ps, 0));
  // An outline face fits any height exactly.
  attrs.faceName = "DejaVu Sans";
  attrs.maxBaselineExt = 20;
  EXPECT_EQ(gpi::CreateLogFont(ps, 4, attrs), gpi::FontMatch::Exact);
  ASSERT_TRUE(gpi::SetCharSet(ps, 4));
  const int32_t ext = gpi::QueryFontMetrics(ps).maxBaselineExt;
  EXPECT_GE(ext, 18);
  EXPECT_LE(ext, 22);
}

TEST(Fonts, SystemFontMeasures) {
  const gpi::FontMetrics m = gpi::SystemFont()->Metrics();
  EXPECT_EQ(m.faceName, "System Proportional");
  EXPECT_GT(m.averageCharWidth, 0);
  EXPECT_GE(m.maxBaselineExt, 12);
  EXPECT_EQ(m.maxBaselineExt, m.maxAscender + m.maxDescender);
}

TEST(Fonts, WithoutTheBitmapFontsTheOutlineFallbackServes) {
  gpi::SetFontFolders({"/nonexistent"}, {"/usr/share/fonts/truetype/dejavu"});
  const std::vector<gpi::FontMetrics> helv = gpi::QueryFonts("Helv");
  EXPECT_EQ(FindLabelFont(helv), nullptr);  // the label font is simply unavailable
  gpi::Ps ps;
  EXPECT_GT(gpi::QueryFontMetrics(ps).maxBaselineExt, 0);
  EXPECT_GT(gpi::TextWidth(ps, "Main Group"), 0);
  // Not even the outline font: measuring still works, nothing is drawn, nothing fails.
  gpi::SetFontFolders({"/nonexistent"}, {"/nonexistent"});
  EXPECT_TRUE(gpi::QueryFonts("Helv").empty());
  EXPECT_GT(gpi::TextWidth(ps, "abc"), 0);
  gpi::Surface s(50, 20, 0);
  gpi::Ps on{&s, {}, gpi::Region(s.Bounds())};
  EXPECT_EQ(gpi::DrawText(on, "abc", {0, 0, 50, 20}, gpi::ColorIndex(15), gpi::ColorIndex(0), 0), 3u);
  gpi::SetFontFolders({}, {});
  EXPECT_FALSE(gpi::QueryFonts("Helv").empty());
}

TEST(Fonts, CharactersTheFaceLacksComeFromTheOutlineFont) {
  if (!BitmapFontsInstalled()) GTEST_SKIP() << "xfonts-75dpi is not installed";
  const std::shared_ptr<const gpi::Font> font = gpi::SystemFont();  // bitmap Helvetica: Latin-1 only
  const gpi::Glyph& question = font->GlyphFor(U'?');
  const gpi::Glyph& euro = font->GlyphFor(U'\u20AC');
  const gpi::Glyph& cyrillic = font->GlyphFor(U'\u0416');
  EXPECT_NE(euro.coverage, question.coverage);
  EXPECT_NE(cyrillic.coverage, question.coverage);
  EXPECT_GT(cyrillic.advance, 0);
  EXPECT_LE(cyrillic.height, font->Metrics().maxBaselineExt + 2);  // about the same size
  // A character no font has is the question mark.
  EXPECT_EQ(font->GlyphFor(U'\U000E0FFF').coverage, question.coverage);
}

bool HasInk(const gpi::Glyph& g) {
  return std::any_of(g.coverage.begin(), g.coverage.end(), [](uint8_t c) { return c > 0; });
}

// Japanese, Chinese, Korean and emoji are in no face of the catalogue: fontconfig finds faces for
// them (the CJK and symbol font packages the project installs), for the label face the windows ask
// for ("Helv" 8 points) and the system font alike. Latin and Greek text never starts the search,
// nor loads the library.
bool FontconfigLoaded() {
  void* lib = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (lib) dlclose(lib);
  return lib != nullptr;
}

TEST(Fonts, CharactersNoCatalogueFaceHasComeFromFacesFontconfigFinds) {
  if (!BitmapFontsInstalled()) GTEST_SKIP() << "xfonts-75dpi is not installed";
  const std::vector<gpi::FontMetrics> helv = gpi::QueryFonts("Helv");
  const gpi::FontMetrics* label = FindLabelFont(helv);
  ASSERT_NE(label, nullptr);
  gpi::Ps ps;
  ASSERT_TRUE(SelectHelv(ps, label->match));
  const std::shared_ptr<const gpi::Font> fonts[] = {ps.font, gpi::SystemFont()};
  for (const auto& font : fonts)
    for (char32_t c : {U'a', U'\u00E9', U'\u03A9', U'\u0416', U'\u20AC'}) font->GlyphFor(c);
  EXPECT_FALSE(gpi::FontSearchStarted()) << "Latin, Greek and Cyrillic text loaded fontconfig";
  EXPECT_FALSE(FontconfigLoaded());
  for (const auto& font : fonts) {
    const gpi::Glyph& question = font->GlyphFor(U'?');
    for (char32_t c : {U'\u65E5', U'\u4E2D', U'\u30E1', U'\uD55C', U'\U0001F600', U'\u0639'}) {
      const gpi::Glyph& g = font->GlyphFor(c);
      EXPECT_TRUE(HasInk(g)) << "U+" << std::hex << static_cast<uint32_t>(c);
      EXPECT_NE(g.coverage, question.coverage) << "U+" << std::hex << static_cast<uint32_t>(c);
      EXPECT_GT(g.advance, 0);
    }
  }
  EXPECT_TRUE(gpi::FontSearchStarted());
  EXPECT_TRUE(FontconfigLoaded());
}

TEST(Fonts, GlyphsFromSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<int32_t> widths(4);
  for (size_t t = 0; t < widths.size(); ++t)
    threads.emplace_back([&widths, t] {
      gpi::Ps ps;
      int32_t w = 0;
      for (int i = 0; i < 50; ++i) w = gpi::TextWidth(ps, "The quick brown fox \xC3\xA9\xE2\x82\xAC");
      widths[t] = w;
    });
  for (auto& th : threads) th.join();
  for (int32_t w : widths) EXPECT_EQ(w, widths[0]);
}

}  // namespace

namespace {

// Points the font measure cache at a folder of the test's own while it lives, and lists the
// catalogue anew when it goes.
class CacheFolder {
 public:
  CacheFolder() : dir_(std::filesystem::temp_directory_path() / ("gpi-font-cache-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
    ::setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
  }
  ~CacheFolder() {
    if (old_) ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    gpi::SetFontFolders({}, {});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path File() const { return dir_ / "pallaster" / "fonts"; }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> old_;
};

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every public font's metrics, as the catalogue lists them.
std::vector<std::string> Listed() {
  std::vector<std::string> out;
  for (const char* face : {"Helv", "System Proportional", "DejaVu Sans"})
    for (const gpi::FontMetrics& f : gpi::QueryFonts(face)) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s %d %u %d %d %d %d %d %d %d %d %d", f.faceName.c_str(), f.match, f.definition,
                    f.nominalPointSize, f.averageCharWidth, f.maxBaselineExt, f.externalLeading, f.maxAscender,
                    f.maxDescender, f.maxCharInc, f.xDeviceRes, f.yDeviceRes);
      out.push_back(buf);
    }
  return out;
}

}  // namespace

TEST(FontCache, TheSecondListingReadsTheCacheAndListsTheSame) {
  CacheFolder cache;
  gpi::SetFontFolders({}, {});
  const std::vector<std::string> measured = Listed();
  ASSERT_FALSE(measured.empty());
  const std::string written = Slurp(cache.File());
  ASSERT_FALSE(written.empty());
  gpi::SetFontFolders({}, {});
  EXPECT_EQ(Listed(), measured);
  EXPECT_EQ(Slurp(cache.File()), written);  // nothing was missing: not written again
  // A font drawn with after its measures came from the cache measures as one measured at once.
  gpi::Ps ps;
  EXPECT_EQ(gpi::QueryFontMetrics(ps).maxBaselineExt, gpi::SystemFont()->Metrics().maxBaselineExt);
  EXPECT_GT(gpi::TextWidth(ps, "Main Group"), 0);
}

// The average width a font's own printable glyphs give.
int32_t AverageOfGlyphs(const gpi::Font& f) {
  int32_t sum = 0;
  for (char32_t c = 0x20; c < 0x7F; ++c) sum += f.GlyphFor(c).advance;
  return (sum + 47) / 95;
}

TEST(FontCache, FontsMadeFromTheListMeasureAsTheirOwnGlyphs) {
  CacheFolder cache;
  // Listed with the cache empty (measured), then again from the cache: every font made for drawing,
  // which takes the listed average width at the listed size, has the width of its own glyphs.
  for (const char* listing : {"measured", "from the cache"}) {
    SCOPED_TRACE(listing);
    gpi::SetFontFolders({}, {});
    EXPECT_EQ(gpi::SystemFont()->Metrics().averageCharWidth, AverageOfGlyphs(*gpi::SystemFont()));
    for (const char* face : {"Helv", "System Proportional", "DejaVu Sans"})
      for (const gpi::FontMetrics& f : gpi::QueryFonts(face)) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(f.match));
        gpi::Ps ps;
        gpi::FontAttrs attrs;
        attrs.faceName = face;
        attrs.match = f.match;
        ASSERT_EQ(gpi::CreateLogFont(ps, 1, attrs), gpi::FontMatch::Exact);
        ASSERT_TRUE(gpi::SetCharSet(ps, 1));
        EXPECT_EQ(gpi::QueryFontMetrics(ps).averageCharWidth, f.averageCharWidth);
        EXPECT_EQ(f.averageCharWidth, AverageOfGlyphs(*ps.font));
      }
  }
}

TEST(FontCache, ADamagedOrForeignCacheIsIgnoredAndWrittenAgain) {
  CacheFolder cache;
  gpi::SetFontFolders({}, {});
  const std::vector<std::string> measured = Listed();
  const std::string good = Slurp(cache.File());
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string first = good.substr(header.size(), good.find('\n', header.size()) + 1 - header.size());
  // The first record with its word i (0: the size, 1: ok, 2 to 7: the measures) replaced.
  auto with = [&first](size_t i, const std::string& value) {
    std::vector<std::string> words;
    std::string rest = first.substr(0, first.size() - 1);
    for (size_t k = 0; k < 13; ++k) {
      const size_t blank = rest.find(' ');
      words.push_back(rest.substr(0, blank));
      rest.erase(0, blank + 1);
    }
    words[i] = value;
    std::string line;
    for (const std::string& w : words) line += w + " ";
    return line + rest + "\n";
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"bytes that are no cache", std::string("\x7f" "ELF\0\0\xff\n\n", 9)},
      {"another version", "pallaster-fonts 0 freetype-1.0.0\n" + good.substr(header.size())},
      {"cut in the middle of a line", good.substr(0, good.size() - 7)},
      {"a number past the limit", header + with(7, "99999")},
      {"a negative number", header + with(2, "-15")},
      {"a number with more after it", header + with(3, "4x")},
      {"a relative path", header + first.substr(0, first.find(" /")) + " fonts/x.ttf\n"},
      {"the baseline not ascender plus descender", header + with(4, "99")},
      {"a line of blanks", header + "          \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(cache.File(), std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    gpi::SetFontFolders({}, {});
    EXPECT_EQ(Listed(), measured);
    EXPECT_EQ(Slurp(cache.File()), good);
  }
}

namespace {

// The 8-point label font's printable glyphs, every measure and pel, as the catalogue listed from
// bitmapFolder draws them.
std::vector<std::string> LabelGlyphs(const std::string& bitmapFolder) {
  gpi::SetFontFolders({bitmapFolder}, {"/usr/share/fonts/truetype/dejavu"});
  std::vector<std::string> out;
  const std::vector<gpi::FontMetrics> fonts = gpi::QueryFonts("Helv");
  const gpi::FontMetrics* label = FindLabelFont(fonts);
  gpi::Ps ps;
  if (!label || !SelectHelv(ps, label->match)) return out;
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const gpi::Glyph& g = ps.font->GlyphFor(c);
    std::string s = std::to_string(g.left) + " " + std::to_string(g.top) + " " + std::to_string(g.width) + " " +
                    std::to_string(g.height) + " " + std::to_string(g.advance) + " ";
    s.append(g.coverage.begin(), g.coverage.end());
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

TEST(FontCache, GzippedFacesKeptUncompressedDrawAsTheFileItself) {
  if (!BitmapFontsInstalled()) GTEST_SKIP() << "xfonts-75dpi is not installed";
  CacheFolder cache;
  const std::filesystem::path base = cache.File().parent_path().parent_path();
  // What FreeType reads from the face file itself: the same face uncompressed under the same name,
  // which is no gzip file and so is opened as it stands.
  const std::filesystem::path plain = base / "plain";
  std::filesystem::create_directories(plain);
  const std::string name = "helvR08-ISO8859-1.pcf.gz";
  ASSERT_EQ(std::system(("gzip -dc /usr/share/fonts/X11/75dpi/" + name + " > " + (plain / name).string()).c_str()), 0);
  const std::vector<std::string> reference = LabelGlyphs(plain.string());
  ASSERT_EQ(reference.size(), 95u);

  // Each case starts in a cache folder of its own with the faces file as given; the first writes it.
  const std::string real = "/usr/share/fonts/X11/75dpi";
  std::string good;
  const struct {
    const char* what;
    std::optional<std::string> faces;  // none: no file
  } cases[] = {
      {"no file yet", std::nullopt},
      {"the file as written", "good"},
      {"empty", ""},
      {"another layout", "pallaster-faces 0\n"},
      {"cut short", "good, cut"},
      {"a byte of a face changed", "good, changed"},
      {"bytes that are no cache", std::string("\x1f\x8b\x08\0\0\0\0\0", 8)},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = base / ("case" + std::to_string(n++));
    std::filesystem::create_directories(folder / "pallaster");
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    const std::filesystem::path faces = folder / "pallaster" / "faces";
    std::string given;
    if (c.faces) {
      given = *c.faces;
      if (given == "good") {
        given = good;
      } else if (given == "good, cut") {
        given = good.substr(0, good.size() - 100);
      } else if (given == "good, changed") {
        given = good;
        given[good.size() - 5000] ^= 0x40;
      }
      std::ofstream(faces, std::ios::binary) << given;
    }
    EXPECT_EQ(LabelGlyphs(real), reference);
    if (good.empty()) {
      good = Slurp(faces);
      ASSERT_GT(good.size(), 5000u);
    }
    EXPECT_EQ(Slurp(faces), good);  // kept, or written again whole
  }
  ::setenv("XDG_CACHE_HOME", base.c_str(), 1);
}
