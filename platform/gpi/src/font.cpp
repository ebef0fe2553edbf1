#include "gpi/font.h"

#include "font_cache.h"
#include "fontconfig_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace gpi {

namespace {

constexpr int32_t kDisplayDpi = 96;
constexpr int32_t kSystemOutlinePels = 14;

const std::vector<std::string> kBitmapFolders = {"/usr/share/fonts/X11/75dpi"};
const std::vector<std::string> kOutlineFolders = {"/usr/share/fonts/truetype/dejavu"};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One FreeType library for the process; creating and destroying faces goes through its lock.
struct Library {
  FT_Library ft = nullptr;
  std::mutex lock;
  Library() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~Library() {
    if (ft) FT_Done_FreeType(ft);
  }
};

// Shared by every face, so that the library outlives fonts still held at exit.
std::shared_ptr<Library> Lib() {
  static const auto lib = std::make_shared<Library>();
  return lib;
}

struct FaceCloser {
  std::shared_ptr<Library> lib;
  std::shared_ptr<const void> bytes;  // of a face opened from memory, held while it lives
  void operator()(FT_Face f) const {
    std::lock_guard g(lib->lock);
    FT_Done_Face(f);
  }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// A face opened at one pel size (bitmap fonts: their only strike).
FacePtr OpenFace(const std::string& file, int32_t pels, int index = 0) {
  std::shared_ptr<Library> lib = Lib();
  if (!lib->ft) return nullptr;
  FT_Face face = nullptr;
  // A gzipped file is opened from its bytes kept uncompressed, when they are to be had.
  const bool gzipped = file.size() > 3 && file.compare(file.size() - 3, 3, ".gz") == 0;
  const std::optional<detail::FaceBytes> bytes = gzipped ? detail::UncompressedFace(file) : std::nullopt;
  {
    std::lock_guard g(lib->lock);
    const FT_Error e =
        bytes ? FT_New_Memory_Face(lib->ft, bytes->bytes.data(), static_cast<FT_Long>(bytes->bytes.size()), index, &face)
              : FT_New_Face(lib->ft, file.c_str(), index, &face);
    if (e != 0) return nullptr;
  }
  FacePtr owned(face, FaceCloser{lib, bytes ? bytes->owner : nullptr});
  if (FT_IS_SCALABLE(face)) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(pels, 1))) != 0) return nullptr;
  } else if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
    return nullptr;
  }
  return owned;
}

// Faces for the characters that the windows' faces lack (Japanese, Chinese, Arabic, emoji ...),
// found through fontconfig one character at a time and remembered for the process. Fontconfig is
// only loaded and initialised when the first such character is drawn: a desktop in Latin letters
// never loads the library.
class FallbackFinder {
 public:
  struct File {
    std::string path;
    int index = 0;
  };

  // The number of the file that has ch (files() names it), or -1 when no installed font has it.
  int FileFor(char32_t ch) {
    std::lock_guard g(lock_);
    if (auto it = known_.find(ch); it != known_.end()) return it->second;
    const int found = Look(ch);
    known_.emplace(ch, found);
    return found;
  }

  bool Started() {
    std::lock_guard g(lock_);
    return tried_;
  }

  File FileAt(int n) {
    std::lock_guard g(lock_);
    return files_.at(static_cast<size_t>(n));
  }

  ~FallbackFinder() {
    if (!fc_) return;
    for (FcCharSet* cs : charsets_) fc_->charSetDestroy(cs);
    if (config_) fc_->configDestroy(config_);
  }

 private:
  int Look(char32_t ch) {
    // A face found for an earlier character often has this one too (the rest of a script).
    for (size_t i = 0; i < charsets_.size(); ++i)
      if (fc_->charSetHasChar(charsets_[i], ch)) return static_cast<int>(i);
    if (!tried_) {
      tried_ = true;
      const detail::Fontconfig& library = detail::FontconfigLibrary();
      if (library.ok) {
        fc_ = &library;
        config_ = fc_->initLoadConfigAndFonts();
      }
    }
    if (!config_) return -1;
    const detail::Fontconfig& fc = *fc_;
    FcPattern* pattern = fc.nameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return -1;
    FcCharSet* wanted = fc.charSetCreate();
    fc.charSetAddChar(wanted, ch);
    fc.patternAddCharSet(pattern, FC_CHARSET, wanted);
    fc.charSetDestroy(wanted);
    fc.configSubstitute(config_, pattern, FcMatchPattern);
    fc.defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = fc.fontSort(config_, pattern, FcFalse, nullptr, &result);
    fc.patternDestroy(pattern);
    int found = -1;
    for (int i = 0; sorted && found < 0 && i < sorted->nfont; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      FcBool scalable = FcFalse, color = FcFalse;
      int index = 0;
      if (fc.patternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !fc.charSetHasChar(has, ch)) continue;
      if (fc.patternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      // Bitmap strikes come in one size and colour fonts as pictures: neither draws as text here.
      if (fc.patternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
      if (fc.patternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color) continue;
      fc.patternGetInteger(font, FC_INDEX, 0, &index);
      found = static_cast<int>(files_.size());
      files_.push_back({reinterpret_cast<const char*>(file), index});
      charsets_.push_back(fc.charSetCopy(has));
    }
    if (sorted) fc.fontSetDestroy(sorted);
    return found;
  }

  std::mutex lock_;
  bool tried_ = false;
  const detail::Fontconfig* fc_ = nullptr;  // set once the library loaded
  FcConfig* config_ = nullptr;
  std::unordered_map<char32_t, int> known_;
  std::vector<File> files_;
  std::vector<FcCharSet*> charsets_;  // of files_, one each
};

FallbackFinder& Finder() {
  static FallbackFinder finder;
  return finder;
}

}  // namespace

struct Font::Impl {
  FacePtr face;  // none: a font without glyphs that still measures
  FontMetrics metrics;
  bool mono = false;
  // Characters the face lacks come from an outline face of about the same height, opened when
  // first needed.
  std::string fallbackFile;
  mutable FacePtr fallback;
  mutable bool fallbackOpened = false;
  mutable std::mutex lock;
  mutable std::unordered_map<char32_t, Glyph> glyphs;
  // The glyphs of the first 256 characters, where every title and label finds nearly all of its
  // characters, without the lock and the hash: set once under the lock and never changed (the
  // map's elements keep their addresses).
  mutable std::array<std::atomic<const Glyph*>, 256> low{};

  // Faces fontconfig found for this font's missing characters, at its size, by file number.
  mutable std::map<int, FacePtr> found;

  int FallbackPels() const { return std::max(1, metrics.maxBaselineExt * 6 / 7); }

  FT_Face Fallback() const {
    if (!fallbackOpened) {
      fallbackOpened = true;
      if (!fallbackFile.empty()) fallback = OpenFace(fallbackFile, FallbackPels());
    }
    return fallback.get();
  }

  FT_Face FoundFace(char32_t ch) const {
    const int n = Finder().FileFor(ch);
    if (n < 0) return nullptr;
    auto it = found.find(n);
    if (it == found.end()) {
      const FallbackFinder::File file = Finder().FileAt(n);
      it = found.emplace(n, OpenFace(file.path, FallbackPels(), file.index)).first;
    }
    return it->second.get();
  }

  Glyph Render(char32_t ch) const {
    Glyph g;
    if (!face) {
      g.advance = metrics.averageCharWidth;
      return g;
    }
    FT_Face from = face.get();
    bool monochrome = mono;
    FT_UInt index = FT_Get_Char_Index(from, ch);
    if (index == 0 && ch >= 0x80) {
      // The outline face of the catalogue first; fontconfig only for what that lacks too.
      FT_Face other = Fallback();
      if (!other || FT_Get_Char_Index(other, ch) == 0) other = FoundFace(ch);
      if (other && FT_Get_Char_Index(other, ch) != 0) {
        from = other;
        monochrome = false;
        index = FT_Get_Char_Index(other, ch);
      }
    }
    if (index == 0 && ch != '?') index = FT_Get_Char_Index(from, '?');
    const FT_Int32 flags = FT_LOAD_RENDER | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(from, index, flags) != 0) {
      g.advance = metrics.averageCharWidth;
      return g;
    }
    const FT_GlyphSlot slot = from->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(bm.width);
    g.height = static_cast<int32_t>(bm.rows);
    g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    for (int32_t y = 0; y < g.height; ++y) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* out = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
      for (int32_t x = 0; x < g.width; ++x) {
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
          out[x] = row[x];
      }
    }
    return g;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;
const FontMetrics& Font::Metrics() const { return impl_->metrics; }

const Glyph& Font::GlyphFor(char32_t ch) const {
  if (ch < impl_->low.size())
    if (const Glyph* known = impl_->low[ch].load(std::memory_order_acquire)) return *known;
  std::lock_guard g(impl_->lock);
  auto it = impl_->glyphs.find(ch);
  if (it == impl_->glyphs.end()) it = impl_->glyphs.emplace(ch, impl_->Render(ch)).first;
  if (ch < impl_->low.size()) impl_->low[ch].store(&it->second, std::memory_order_release);
  return it->second;
}

namespace {

// A public font: where it comes from and what it is.
struct Entry {
  FontMetrics metrics;
  std::string file;
  int32_t pels = 0;  // outline fonts: the size the metrics were taken at
};

// knownAverage: the average width this face at this size was measured to have (the catalogue's
// entry), which spares rendering its 95 printable characters again; negative: not known.
std::shared_ptr<const Font> MakeFont(const std::string& file, int32_t pels, FontMetrics base,
                                     const std::string& fallbackFile, int32_t knownAverage = -1) {
  auto impl = std::make_unique<Font::Impl>();
  impl->fallbackFile = fallbackFile;
  impl->face = file.empty() ? nullptr : OpenFace(file, pels);
  impl->mono = impl->face && !FT_IS_SCALABLE(impl->face.get());
  FontMetrics& m = impl->metrics;
  m = std::move(base);
  if (impl->face) {
    const FT_Size_Metrics& sm = impl->face->size->metrics;
    m.maxAscender = static_cast<int32_t>((sm.ascender + 63) >> 6);
    m.maxDescender = static_cast<int32_t>((-sm.descender + 63) >> 6);
    m.maxBaselineExt = m.maxAscender + m.maxDescender;
    m.externalLeading = std::max(0, static_cast<int32_t>((sm.height + 63) >> 6) - m.maxBaselineExt);
    m.maxCharInc = static_cast<int32_t>((sm.max_advance + 63) >> 6);
    if (knownAverage >= 0) {
      m.averageCharWidth = knownAverage;
    } else {
      int32_t sum = 0;
      for (char32_t c = 0x20; c < 0x7F; ++c) sum += impl->Render(c).advance;
      m.averageCharWidth = (sum + 47) / 95;
    }
  } else {
    m.maxAscender = 9;
    m.maxDescender = 3;
    m.maxBaselineExt = 12;
    m.externalLeading = 0;
    m.maxCharInc = m.averageCharWidth = 6;
  }
  return std::make_shared<Font>(std::move(impl));
}

struct Catalogue {
  std::vector<Entry> entries;
  std::string fallbackFile;
  std::shared_ptr<const Font> system;
  // Logical fonts are made at every paint; each distinct font is opened once.
  mutable std::mutex lock;
  mutable std::vector<std::pair<std::pair<int32_t, int32_t>, std::shared_ptr<const Font>>> made;

  std::shared_ptr<const Font> Get(const Entry& e, int32_t pels) const {
    std::lock_guard g(lock);
    const std::pair key{e.metrics.match, pels};
    for (const auto& [k, f] : made)
      if (k == key) return f;
    // The entry was measured at its own size.
    auto font = MakeFont(e.file, pels, e.metrics, fallbackFile, pels == e.pels ? e.metrics.averageCharWidth : -1);
    made.emplace_back(key, font);
    return font;
  }
};

std::string Find(const std::vector<std::string>& folders, const std::string& name) {
  for (const std::string& dir : folders) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Names what the cached measures were taken with: this measuring code and the FreeType that
// opened the faces. Raise the number when MakeFont measures differently.
std::string MeasuresVersion() {
  FT_Int major = 0, minor = 0, patch = 0;
  if (const std::shared_ptr<Library> lib = Lib(); lib->ft) FT_Library_Version(lib->ft, &major, &minor, &patch);
  return "1 freetype-" + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::shared_ptr<Catalogue> Build(const std::vector<std::string>& bitmapFolders,
                                 const std::vector<std::string>& outlineFolders) {
  auto made = std::make_shared<Catalogue>();
  Catalogue& cat = *made;
  detail::FontMeasureCache measures(MeasuresVersion());
  const std::string dejavu = Find(outlineFolders, "DejaVuSans.ttf");
  cat.fallbackFile = dejavu;
  auto add = [&](const std::string& face, const std::string& file, int32_t points, bool outline) {
    if (file.empty()) return;
    FontMetrics m;
    m.faceName = face;
    m.match = static_cast<int32_t>(cat.entries.size()) + 1;
    m.definition = outline ? kFontOutline : 0;
    m.xDeviceRes = m.yDeviceRes = kDisplayDpi;
    m.nominalPointSize = points * 10;
    const int32_t pels = outline ? points * kDisplayDpi / 72 : 0;
    detail::FaceMeasures fm;
    if (std::optional<detail::FaceMeasures> known = measures.Find(file, pels)) {
      fm = *known;
    } else {
      auto font = MakeFont(file, pels, m, {});
      if (font) {
        const FontMetrics& got = font->Metrics();
        fm = {got.maxBaselineExt > 0, got.maxAscender, got.maxDescender, got.maxBaselineExt,
              got.externalLeading, got.maxCharInc, got.averageCharWidth};
      }
      measures.Put(file, pels, fm);
    }
    if (!fm.ok) return;
    m.maxAscender = fm.maxAscender;
    m.maxDescender = fm.maxDescender;
    m.maxBaselineExt = fm.maxBaselineExt;
    m.externalLeading = fm.externalLeading;
    m.maxCharInc = fm.maxCharInc;
    m.averageCharWidth = fm.averageCharWidth;
    cat.entries.push_back({m, file, pels});
  };
  add("Helv", dejavu, 12, true);
  for (int32_t pt : {8, 10, 12, 14, 18, 24}) {
    char name[40];
    std::snprintf(name, sizeof name, "helvR%02d-ISO8859-1.pcf.gz", pt);
    add("Helv", Find(bitmapFolders, name), pt, false);
  }
  const std::string helv12 = Find(bitmapFolders, "helvR12-ISO8859-1.pcf.gz");
  if (!helv12.empty()) add("System Proportional", helv12, 12, false);
  add("System Proportional", dejavu, 12, true);
  add("DejaVu Sans", dejavu, 12, true);

  FontMetrics sys;
  sys.faceName = "System Proportional";
  sys.xDeviceRes = sys.yDeviceRes = kDisplayDpi;
  sys.nominalPointSize = 120;
  for (const Entry& e : cat.entries) {
    if (e.metrics.faceName == sys.faceName) {
      sys.match = e.metrics.match;
      sys.definition = e.metrics.definition;
      const int32_t pels = e.pels ? kSystemOutlinePels : 0;
      cat.system = MakeFont(e.file, pels, sys, dejavu, pels == e.pels ? e.metrics.averageCharWidth : -1);
      break;
    }
  }
  if (!cat.system) cat.system = MakeFont({}, 0, sys, {});
  measures.Save();
  return made;
}

std::mutex catalogueLock;
std::shared_ptr<const Catalogue> current;

std::shared_ptr<const Catalogue> Cat() {
  std::lock_guard g(catalogueLock);
  if (!current) current = Build(kBitmapFolders, kOutlineFolders);
  return current;
}

}  // namespace

void SetFontFolders(std::vector<std::string> bitmapFolders, std::vector<std::string> outlineFolders) {
  auto cat = (bitmapFolders.empty() && outlineFolders.empty()) ? Build(kBitmapFolders, kOutlineFolders)
                                                               : Build(bitmapFolders, outlineFolders);
  std::lock_guard g(catalogueLock);
  current = std::move(cat);
}

std::vector<FontMetrics> QueryFonts(std::string_view faceName) {
  std::vector<FontMetrics> out;
  for (const Entry& e : Cat()->entries)
    if (SameName(e.metrics.faceName, faceName)) out.push_back(e.metrics);
  return out;
}

Size FontResolution() { return {kDisplayDpi, kDisplayDpi}; }

std::shared_ptr<const Font> SystemFont() { return Cat()->system; }

const Font& CurrentFont(const Ps& ps) {
  if (ps.font) return *ps.font;
  static thread_local std::shared_ptr<const Font> keep;
  keep = SystemFont();  // held so the reference outlives a catalogue change on another thread
  return *keep;
}

FontMatch CreateLogFont(Ps& ps, int32_t id, const FontAttrs& attrs) {
  if (id < 1 || id > 254) return FontMatch::Error;
  const auto cat = Cat();
  const Entry* chosen = nullptr;
  bool exact = false;
  int32_t pels = 0;
  for (const Entry& e : cat->entries) {
    if (!SameName(e.metrics.faceName, attrs.faceName)) continue;
    if (attrs.match != 0) {
      if (e.metrics.match == attrs.match) {
        chosen = &e;
        exact = true;
        break;
      }
      continue;
    }
    const bool outline = e.metrics.definition & kFontOutline;
    const bool heightFits = attrs.maxBaselineExt == 0 || outline || e.metrics.maxBaselineExt == attrs.maxBaselineExt;
    const bool widthFits = attrs.averageCharWidth == 0 || outline || e.metrics.averageCharWidth == attrs.averageCharWidth;
    if (heightFits && widthFits) {
      chosen = &e;
      exact = true;
      if (outline && attrs.maxBaselineExt > 0) pels = std::max(1, attrs.maxBaselineExt * 6 / 7);
      break;
    }
    if (!chosen) chosen = &e;
  }
  std::shared_ptr<const Font> font;
  if (chosen) {
    const bool outline = chosen->metrics.definition & kFontOutline;
    font = cat->Get(*chosen, outline ? (pels ? pels : chosen->pels) : 0);
  } else {
    font = cat->system;
  }
  auto it = std::find_if(ps.logicalFonts.begin(), ps.logicalFonts.end(), [id](const LogicalFont& f) { return f.id == id; });
  if (it != ps.logicalFonts.end()) {
    it->font = font;
  } else {
    ps.logicalFonts.push_back({id, font});
  }
  return exact ? FontMatch::Exact : FontMatch::Default;
}

bool SetCharSet(Ps& ps, int32_t id) {
  if (id == 0) {
    ps.font.reset();
    return true;
  }
  for (const LogicalFont& f : ps.logicalFonts) {
    if (f.id == id) {
      ps.font = f.font;
      return true;
    }
  }
  return false;
}

bool DeleteLogFont(Ps& ps, int32_t id) {
  auto it = std::find_if(ps.logicalFonts.begin(), ps.logicalFonts.end(), [id](const LogicalFont& f) { return f.id == id; });
  if (it == ps.logicalFonts.end()) return false;
  ps.logicalFonts.erase(it);
  return true;
}

FontMetrics QueryFontMetrics(const Ps& ps) { return CurrentFont(ps).Metrics(); }

bool FontSearchStarted() { return Finder().Started(); }

}  // namespace gpi
