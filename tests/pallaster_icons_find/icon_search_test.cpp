// The icons items find when their window is filled: the sources in their order, with real files,
// real extended attributes and a real program list, and the freedesktop theme for Linux programs.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "automation/automation.h"
#include "icon_files.h"
#include "kernel/kernel.h"
#include "launch/program_icon.h"
#include "launch/theme_icon.h"
#include "list_fixture.h"
#include "xdg/xdg.h"

namespace {

using icons_test::PointerRecord;
using icons_test::WriteBytes;
namespace fs = std::filesystem;

struct ProgramSetup {
  std::string title;
  uint8_t type = programs::kTypeWindowedText;
  std::string executable;  // relative to the test's folder unless it is a bare name
  std::string iconFile;    // the definition's icon file, relative to the test's folder
};

class IconSearch : public pallaster_test::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    iconFinder_ = &pallaster::FindProgramIcon;
    // A desktop of the test's own: no theme unless a test writes one.
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "PATH"})
      if (const char* old = std::getenv(v)) saved_.emplace_back(v, old);
    setenv("HOME", Path("home").c_str(), 1);
    setenv("XDG_DATA_HOME", Path("home/.local/share").c_str(), 1);
    setenv("XDG_DATA_DIRS", Path("share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("home/.config").c_str(), 1);
    pallaster::ForgetThemeIndex();
  }
  void TearDown() override {
    ListTest::TearDown();
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    pallaster::ForgetThemeIndex();
  }

  std::string Path(const std::string& rel) const { return (dir_.Path() / rel).string(); }
  void Bytes(const std::string& rel, const std::vector<uint8_t>& b) { WriteBytes(dir_.Path() / rel, b); }
  void Script(const std::string& rel) {
    Bytes(rel, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    ::chmod(Path(rel).c_str(), 0755);
  }
  void Attribute(const std::string& rel, const std::vector<uint8_t>& b) {
    ASSERT_EQ(::setxattr(Path(rel).c_str(), "user.ICON", b.data(), b.size(), 0), 0) << rel;
  }

  // Starts with the programs in group "Icons" and answers the side of each one's icon (0: none).
  std::vector<int> SidesOf(const std::vector<ProgramSetup>& setups) {
    {
      auto opened = profile::ProfileStore::Open(profilePath_);
      auto service = programs::ProgramListService::Open(*opened.store);
      const uint32_t g = service->CreateGroup("Icons", 0).ValueOr(0);
      EXPECT_TRUE(service->SetFlags(g, programs::kFlagOpenAtStartup));
      for (const ProgramSetup& s : setups) {
        programs::ProgramDefinition def;
        def.type = s.type;
        def.title = s.title;
        def.executable = s.executable.find('/') == std::string::npos ? s.executable : Path(s.executable);
        if (!s.iconFile.empty()) def.icon = Path(s.iconFile);
        std::vector<uint8_t> b(programs::DetailsSize(def));
        programs::WriteDetails(def, b);
        EXPECT_TRUE(service->AddProgram(b, g)) << s.title;
      }
    }
    EXPECT_TRUE(Start());
    Idle();
    std::vector<int> sides;
    const pallaster::ItemTable* t = Table(Client("Icons"));
    for (const ProgramSetup& s : setups) {
      int side = -1;
      for (int i = 0; t && i < t->count; ++i)
        if (s.title == t->Entry(i).title) {
          pallaster::EntryIcon(t->Entry(i));  // as the views ask, for items in view or not
          const gpi::IconPtr icon = pallaster::IconOf(t->Entry(i).icon);
          side = icon ? icon->Width() : 0;
        }
      sides.push_back(side);
    }
    return sides;
  }

  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(IconSearch, SourcesAreTriedInOrder) {
  // Icons of different sizes: 8 the definition's file, 12 the attribute, 16 beside, 20 inside.
  Bytes("icons/own.ico", PointerRecord(8));
  Script("bin/all.sh");
  Attribute("bin/all.sh", PointerRecord(12));
  Bytes("bin/all.ICO", PointerRecord(16));
  Script("bin/attr.sh");
  Attribute("bin/attr.sh", PointerRecord(12));
  Bytes("bin/attr.ICO", PointerRecord(16));
  Script("bin/beside.sh");
  Bytes("bin/beside.ICO", PointerRecord(16));
  Script("bin/small.sh");
  Bytes("bin/small.ico", PointerRecord(16));
  Script("bin/noperiod");
  Bytes("bin/noperiod.ICO", PointerRecord(16));
  Script("dotted.d/plain");  // a period only in the folder's name
  Bytes("dotted.ICO", PointerRecord(16));
  Bytes("bin/vantry.exe", icons_test::SegmentedExe({{1, 2, PointerRecord(20)}}));
  Bytes("bin/tagged.exe", icons_test::SegmentedExe({{1, 2, PointerRecord(20)}}));
  Attribute("bin/tagged.exe", PointerRecord(12));
  Bytes("bin/game.com", {'M', 'Z', 0, 0});
  Attribute("bin/game.com", PointerRecord(12));
  Bytes("bin/game.ICO", PointerRecord(16));
  Script("path/onpath.sh");
  Bytes("path/onpath.ICO", PointerRecord(16));
  setenv("PATH", Path("path").c_str(), 1);

  const std::vector<ProgramSetup> setups = {
      {"Own file first", programs::kTypeWindowedText, "bin/all.sh", "icons/own.ico"},
      {"Missing own file", programs::kTypeWindowedText, "bin/attr.sh", "icons/none.ico"},
      {"Attribute before beside", programs::kTypeFullScreenText, "bin/attr.sh", ""},
      {"Beside", programs::kTypeDefault, "bin/beside.sh", ""},
      {"Beside in small letters", programs::kTypeWindowedText, "bin/small.sh", ""},
      {"No period", programs::kTypeWindowedText, "bin/noperiod", ""},
      {"Period in folder", programs::kTypeWindowedText, "dotted.d/plain", ""},
      {"Inside", programs::kTypeVantry, "bin/vantry.exe", ""},
      {"Attribute before inside", programs::kTypeVantry, "bin/tagged.exe", ""},
      {"Window program beside", programs::kTypeVantry, "bin/beside.sh", ""},
      {"DOS with own file", programs::kTypeDosWindowed, "bin/game.com", "icons/own.ico"},
      {"DOS without", programs::kTypeDosFullScreen, "bin/game.com", ""},
      {"Along PATH", programs::kTypeWindowedText, "onpath.sh", ""},
      {"Not found", programs::kTypeWindowedText, "nowhere.sh", ""},
  };
  EXPECT_EQ(SidesOf(setups), (std::vector<int>{8, 12, 12, 16, 16, 0, 0, 20, 12, 0, 8, 0, 16, 0}));
}

TEST_F(IconSearch, IconFilesOf64KBOrMoreAreIgnored) {
  // A record padded to the size: the pointer format's own length leaves the rest unread.
  auto padded = [](size_t size) {
    std::vector<uint8_t> b = PointerRecord(8);
    b.resize(size, 0);
    return b;
  };
  Bytes("icons/fits.ico", padded(65535));
  Bytes("icons/large.ico", padded(65536));
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  EXPECT_TRUE(pallaster::IconFromFile(Path("icons/fits.ico"), scratch));
  EXPECT_FALSE(pallaster::IconFromFile(Path("icons/large.ico"), scratch));
  EXPECT_EQ(SidesOf({{"Large", programs::kTypeDosWindowed, "/bin/true", "icons/large.ico"}}), (std::vector<int>{0}));
}

TEST_F(IconSearch, ProgramsNamingTheSameFileShareOneImageUntilTheFileChanges) {
  Bytes("icons/same.ico", PointerRecord(8));
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  const gpi::IconPtr first = pallaster::IconFromFile(Path("icons/same.ico"), scratch);
  ASSERT_TRUE(first);
  EXPECT_EQ(pallaster::IconFromFile(Path("icons/same.ico"), scratch), first);
  Bytes("icons/same.ico", PointerRecord(12));  // rewritten: another size
  const gpi::IconPtr changed = pallaster::IconFromFile(Path("icons/same.ico"), scratch);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->Width(), 12);
  EXPECT_EQ(SidesOf({{"One", programs::kTypeDosWindowed, "/bin/true", "icons/same.ico"},
                     {"Two", programs::kTypeDosWindowed, "/bin/true", "icons/same.ico"}}),
            (std::vector<int>{12, 12}));
}

TEST_F(IconSearch, EmptyOrDamagedAttributesGiveNoIcon) {
  Script("bin/empty.sh");
  Attribute("bin/empty.sh", {});
  Script("bin/junk.sh");
  Attribute("bin/junk.sh", {'C', 'I', 1, 2, 3});
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  EXPECT_FALSE(pallaster::IconFromAttribute(Path("bin/empty.sh"), scratch));
  EXPECT_FALSE(pallaster::IconFromAttribute(Path("bin/junk.sh"), scratch));
  EXPECT_FALSE(pallaster::IconFromAttribute(Path("bin/absent.sh"), scratch));
}

// A theme folder with an index, as icon themes are installed.
void WriteTheme(const fs::path& root, const std::string& inherits, const std::vector<int>& sizes) {
  std::string index = "[Icon Theme]\nName=T\n";
  if (!inherits.empty()) index += "Inherits=" + inherits + "\n";
  index += "Directories=";
  for (int s : sizes) index += std::to_string(s) + "x" + std::to_string(s) + "/apps,";
  index += "\n";
  for (int s : sizes)
    index += "[" + std::to_string(s) + "x" + std::to_string(s) + "/apps]\nSize=" + std::to_string(s) +
             "\nContext=Applications\nType=Fixed\n";
  fs::create_directories(root);
  std::ofstream(root / "index.theme") << index;
}

// Theme icons are PNG files; their size is what the test looks at.
std::vector<uint8_t> Png(int side) {
  gpi::Surface s(side, side, 0x336699);
  const fs::path tmp = fs::temp_directory_path() / ("pallaster-icon-" + std::to_string(::getpid()) + ".png");
  std::string error;
  EXPECT_TRUE(automation::WritePng(s, tmp.string(), error)) << error;
  std::ifstream in(tmp, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(tmp);
  return b;
}

// Whether two icons show the same pels and mask.
bool SamePels(const gpi::Icon& a, const gpi::Icon& b) {
  return std::equal(a.color.Pixels().begin(), a.color.Pixels().end(), b.color.Pixels().begin(),
                    b.color.Pixels().end()) &&
         std::equal(a.mask.Pixels().begin(), a.mask.Pixels().end(), b.mask.Pixels().begin(), b.mask.Pixels().end());
}

TEST_F(IconSearch, LinuxProgramsTakeTheirIconFromTheTheme) {
  const fs::path hicolor = dir_.Path() / "share/icons/hicolor";
  WriteTheme(hicolor, "", {16, 24, 48});
  Bytes("share/icons/hicolor/16x16/apps/editor-icon.png", Png(16));
  Bytes("share/icons/hicolor/48x48/apps/editor-icon.png", Png(30));  // the larger one scales down best
  Bytes("share/icons/hicolor/24x24/apps/editor-icon.png", Png(24));
  Bytes("share/icons/hicolor/24x24/apps/viewer.png", Png(24));
  Bytes("share/icons/hicolor/16x16/apps/chosen.png", Png(16));
  // The configured theme comes before hicolor.
  WriteTheme(dir_.Path() / "home/.icons/Mine", "hicolor", {32});
  Bytes("home/.icons/Mine/32x32/apps/chosen.png", Png(32));
  fs::create_directories(dir_.Path() / "home/.config/gtk-3.0");
  std::ofstream(dir_.Path() / "home/.config/gtk-3.0/settings.ini") << "[Settings]\ngtk-icon-theme-name=Mine\n";
  // An entry that runs the editor names an icon, which it lends to no other program; the viewer
  // goes by its name.
  fs::create_directories(dir_.Path() / "share/applications");
  std::ofstream(dir_.Path() / "share/applications/editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Editor\nExec=env LANG=C " << Path("bin/ed-2") << " %F\n"
      << "Icon=editor-icon\n";
  std::ofstream(dir_.Path() / "share/applications/shell.desktop")
      << "[Desktop Entry]\nType=Application\nName=Shell thing\nExec=sh -c viewer\nIcon=chosen\n";
  Script("bin/ed-2");
  Script("bin/viewer");
  Script("bin/chosen.sh");
  Script("bin/plain");
  Bytes("bin/own.exe", icons_test::SegmentedExe({{1, 2, PointerRecord(20)}}));

  EXPECT_EQ(SidesOf({{"Editor", programs::kTypeWindowedText, "bin/ed-2", ""},
                     {"Viewer", programs::kTypeVantry, "bin/viewer", ""},
                     {"Chosen", programs::kTypeWindowedText, "bin/chosen.sh", ""},
                     {"Plain", programs::kTypeWindowedText, "bin/plain", ""},
                     {"Own", programs::kTypeVantry, "bin/own.exe", ""},
                     {"DOS", programs::kTypeDosWindowed, "bin/viewer", ""}}),
            (std::vector<int>{0, 24, 32, 0, 20, 0}));
}

// An SVG only in hicolor's scalable folder, a PNG only in Adwaita (Debian's default theme, searched
// before hicolor whatever theme is chosen), a PNG only in a theme the chosen one inherits from.
TEST_F(IconSearch, SvgAdwaitaAndInheritedThemeIconsAreShown) {
  fs::create_directories(Path("share/icons/hicolor"));
  std::ofstream(Path("share/icons/hicolor/index.theme"))
      << "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps,48x48/apps\n"
         "[scalable/apps]\nSize=48\nMinSize=16\nMaxSize=256\nType=Scalable\n[48x48/apps]\nSize=48\nType=Fixed\n";
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48' viewBox='0 0 48 48'>"
      "<rect x='4' y='4' width='40' height='40' fill='#c03020'/><circle cx='24' cy='24' r='10' fill='#2060c0'/></svg>";
  Bytes("share/icons/hicolor/scalable/apps/svgonly.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  Bytes("share/icons/hicolor/48x48/apps/adwonly.png", Png(48));  // Adwaita's comes first
  WriteTheme(Path("share/icons/Adwaita"), "hicolor", {32});
  Bytes("share/icons/Adwaita/32x32/apps/adwonly.png", Png(28));
  WriteTheme(Path("home/.icons/Mine"), "Parent", {32});
  WriteTheme(Path("share/icons/Parent"), "hicolor", {24, 32});
  Bytes("share/icons/Parent/24x24/apps/inherited.png", Png(24));
  Bytes("share/icons/Parent/32x32/apps/inherited.png", Png(26));
  fs::create_directories(Path("home/.config/gtk-3.0"));
  std::ofstream(Path("home/.config/gtk-3.0/settings.ini")) << "[Settings]\ngtk-icon-theme-name=Mine\n";
  Script("bin/svgonly");
  Script("bin/adwonly");
  Script("bin/inherited");
  EXPECT_EQ(SidesOf({{"Svg", programs::kTypeVantry, "bin/svgonly", ""},
                     {"Adwaita", programs::kTypeVantry, "bin/adwonly", ""},
                     {"Inherited", programs::kTypeVantry, "bin/inherited", ""}}),
            (std::vector<int>{32, 28, 26}));

  // The SVG item shows the file as the library renders it.
  std::vector<uint32_t> argb;
  ASSERT_TRUE(xdg::RenderSvgIcon(Path("share/icons/hicolor/scalable/apps/svgonly.svg"), 32, argb));
  const gpi::IconPtr expected = gpi::IconFromImage(32, 32, argb, {0, 0});
  const pallaster::ItemTable* t = Table(Client("Icons"));
  ASSERT_TRUE(t && t->count == 3);
  const gpi::IconPtr shown = pallaster::IconOf(t->Entry(0).icon);
  ASSERT_TRUE(shown && expected);
  EXPECT_TRUE(SamePels(*shown, *expected));
  // Red around a blue middle, as drawn.
  EXPECT_EQ(argb[5 * 32 + 5] & 0xFFFFFF, 0xC03020u);
  EXPECT_EQ(argb[16 * 32 + 16] & 0xFFFFFF, 0x2060C0u);
  // On screen: the item's icon is painted in the group window (kept for a look when
  // PALLASTER_KEEP_SHOT names a file).
  if (const char* keep = std::getenv("PALLASTER_KEEP_SHOT")) {
    std::string error;
    EXPECT_TRUE(automation::WritePng(vantry::ScreenSurface(), keep, error)) << error;
  }
}

// An XPM only in the pixmaps folder (transparent top rows, a hexadecimal colour, an X colour name,
// a 16-bit hexadecimal stripe), a larger one of two characters a pel only in hicolor, reduced to
// the icon size, and a damaged one, which gives the generic icon.
TEST_F(IconSearch, XpmIconsAreShown) {
  std::vector<std::string> rows(16);
  std::vector<uint32_t> argb;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = y < 4 ? '.' : x == 7 || x == 8 ? 'g' : y < 10 ? 'r' : 'b';
      rows[y] += c;
      argb.push_back(c == '.' ? 0 : c == 'g' ? 0xFF20A020u : c == 'r' ? 0xFFC03020u : 0xFF4682B4u);
    }
  const std::string small =
      icons_test::XpmText({". c None", "r c #C03020", "b c SteelBlue", "g c #2020a0a02020"}, rows);
  Bytes("share/pixmaps/xpmonly.xpm", std::vector<uint8_t>(small.begin(), small.end()));
  WriteTheme(Path("share/icons/hicolor"), "", {48});
  std::vector<std::string> bigRows(48);
  std::vector<uint32_t> bigArgb;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool dark = (x / 6 + y / 6) % 2 == 0;
      bigRows[y] += dark ? "kk" : "w.";
      bigArgb.push_back(dark ? 0xFF000080u : 0xFFFFFFFFu);
    }
  const std::string big = icons_test::XpmText({"kk c navy", "w. c white"}, bigRows, 2);
  Bytes("share/icons/hicolor/48x48/apps/bigxpm.xpm", std::vector<uint8_t>(big.begin(), big.end()));
  const std::string broken = small.substr(0, small.size() / 2);
  Bytes("share/pixmaps/brokenxpm.xpm", std::vector<uint8_t>(broken.begin(), broken.end()));
  Script("bin/xpmonly");
  Script("bin/bigxpm");
  Script("bin/brokenxpm");
  EXPECT_EQ(SidesOf({{"Xpm", programs::kTypeVantry, "bin/xpmonly", ""},
                     {"Big", programs::kTypeVantry, "bin/bigxpm", ""},
                     {"Broken", programs::kTypeVantry, "bin/brokenxpm", ""}}),
            (std::vector<int>{16, 32, 0}));

  const pallaster::ItemTable* t = Table(Client("Icons"));
  ASSERT_TRUE(t && t->count == 3);
  const gpi::IconPtr shown = pallaster::IconOf(t->Entry(0).icon);
  const gpi::IconPtr shownBig = pallaster::IconOf(t->Entry(1).icon);
  ASSERT_TRUE(shown && shownBig);
  EXPECT_TRUE(SamePels(*shown, *gpi::IconFromImage(16, 16, argb, {0, 15})));
  EXPECT_TRUE(SamePels(*shownBig, *gpi::IconFromImage(48, 48, bigArgb, {0, 47})));
  if (const char* keep = std::getenv("PALLASTER_KEEP_SHOT")) {
    std::string error;
    EXPECT_TRUE(automation::WritePng(vantry::ScreenSurface(), keep, error)) << error;
  }
}

// One folder holding an icon in several formats gives PNG, then SVG, then XPM; an earlier folder
// or a better-sized directory still comes before a preferred format.
TEST_F(IconSearch, PngThenSvgThenXpmInOneFolder) {
  const std::string xpm = icons_test::XpmText({"x c red"}, {"x"});
  const std::vector<uint8_t> xpmBytes(xpm.begin(), xpm.end());
  const std::string svgText = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>";
  const std::vector<uint8_t> svg(svgText.begin(), svgText.end());
  for (const char* name : {"all", "svgxpm", "xpmonly"}) Bytes(std::string("share/pixmaps/") + name + ".xpm", xpmBytes);
  for (const char* name : {"all", "svgxpm"}) Bytes(std::string("share/pixmaps/") + name + ".svg", svg);
  Bytes("share/pixmaps/all.png", Png(8));
  // The user's pixmaps folder comes before the system's, whatever the format.
  Bytes("home/.local/share/pixmaps/mine.xpm", xpmBytes);
  Bytes("share/pixmaps/mine.png", Png(8));
  // In a theme: the matching size first, then the format.
  WriteTheme(Path("share/icons/hicolor"), "", {32, 48});
  Bytes("share/icons/hicolor/32x32/apps/sized.xpm", xpmBytes);
  Bytes("share/icons/hicolor/48x48/apps/sized.png", Png(48));
  Bytes("share/icons/hicolor/32x32/apps/both.xpm", xpmBytes);
  Bytes("share/icons/hicolor/32x32/apps/both.png", Png(32));
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"all", Path("share/pixmaps/all.png")},
      {"svgxpm", Path("share/pixmaps/svgxpm.svg")},
      {"xpmonly", Path("share/pixmaps/xpmonly.xpm")},
      {"mine", Path("home/.local/share/pixmaps/mine.xpm")},
      {"sized", Path("share/icons/hicolor/32x32/apps/sized.xpm")},
      {"both", Path("share/icons/hicolor/32x32/apps/both.png")},
  };
  for (const auto& c : cases) EXPECT_EQ(xdg::FindIcon(c.name, 32, 1, xdg::kIconExtensions), c.file) << c.name;
  // Without XPM among the formats asked for, an XPM-only icon is not found.
  EXPECT_EQ(xdg::FindIcon("xpmonly", 32, 1, {".png", ".svg"}), "");
}

}  // namespace
