// The icons kept across starts: what the cache answers is what decoding the file gives, pel for
// pel; a changed file is read again; a damaged, cut or foreign cache file is ignored and written
// again; a cache folder that cannot be written changes nothing.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "headless_engine.h"
#include "icon_files.h"
#include "kernel/kernel.h"
#include "launch/icon_cache.h"
#include "launch/program_icon.h"
#include "starter_fixture.h"

namespace {

namespace fs = std::filesystem;
using pallaster::IconFileStore;

// A PNG of the pels (0xAARRGGBB, rows top first); with a palette when `palette` is set (libpng
// makes the colour map from the pels, at most 256 of them, with their alphas in a tRNS chunk).
std::vector<uint8_t> Png(int32_t w, int32_t h, const std::vector<uint32_t>& argb, bool palette) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  std::vector<uint8_t> indices;
  std::vector<uint32_t> map;
  const void* pels = argb.data();
  // libpng counts the row stride in components, here bytes: four for each BGRA pel, but one for
  // each pel once the rows hold palette indices, so line and index rows need different strides.
  png_int_32 stride = w * 4;
  if (palette) {
    for (uint32_t p : argb) {
      // The map keeps the order in which colours first appear, so a pel's index is the position of
      // its first match. With pels A, B, A the map is A, B and the indices are 0, 1, 0. The index
      // is one byte, hence the limit of 256 colours.
      auto it = std::find(map.begin(), map.end(), p);
      if (it == map.end()) it = map.insert(map.end(), p);
      indices.push_back(static_cast<uint8_t>(it - map.begin()));
    }
    image.format = PNG_FORMAT_BGRA | PNG_FORMAT_FLAG_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(map.size());
    pels = indices.data();
    stride = w;
  } else {
    // A 0xAARRGGBB value lies in memory as B, G, R, A on a little-endian machine, which is what
    // BGRA asks for.
    image.format = PNG_FORMAT_BGRA;
  }
  const void* colormap = palette ? map.data() : nullptr;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only works out how many bytes are needed; the second call writes them
  // and sets `size` to the length used.
  png_image_write_to_memory(&image, nullptr, &size, 0, pels, stride, colormap);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pels, stride, colormap)) return {};
  out.resize(size);
  return out;
}

// A 48 x 48 picture with soft edges, as icon themes ship: reduced to 32 x 32 when read.
std::vector<uint32_t> Picture(int colours) {
  std::vector<uint32_t> argb(48 * 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const int d = std::abs(x - 24) + std::abs(y - 24);
      const uint32_t a = d < 18 ? 255u : d < 22 ? 140u : d < 26 ? 60u : 0u;
      // A pel depends only on this remainder and on one of four values of `a`, so a picture has at
      // most 4 * `colours` different pels. Picture(9) gives at most 36, which fits a palette.
      const auto c = static_cast<uint32_t>((x * 7 + y * 3) % colours) * 37u;
      argb[static_cast<size_t>(y) * 48 + static_cast<size_t>(x)] = (a << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5A);
    }
  return argb;
}

// The checks are EXPECTs, so one call reports every difference. The pel ranges must agree in
// length as well as in content.
void ExpectSamePels(const gpi::Icon& a, const gpi::Icon& b, const std::string& what) {
  EXPECT_EQ(a.Width(), b.Width()) << what;
  EXPECT_EQ(a.MaskHeight(), b.MaskHeight()) << what;
  EXPECT_EQ(a.HasColor(), b.HasColor()) << what;
  EXPECT_EQ(a.hotspot.x, b.hotspot.x) << what;
  EXPECT_EQ(a.hotspot.y, b.hotspot.y) << what;
  EXPECT_TRUE(std::ranges::equal(a.mask.Pixels(), b.mask.Pixels())) << what << ": mask";
  EXPECT_TRUE(std::ranges::equal(a.color.Pixels(), b.color.Pixels())) << what << ": colour";
}

// A file that cannot be opened gives a default identity and no failure, so the identity of a file
// about to be removed has to be taken beforehand.
kernel::File::Identity IdentityOf(const std::string& file) {
  auto f = kernel::File::Open(file, kernel::OpenMode::Read);
  return f ? f->QueryIdentity().ValueOr({}) : kernel::File::Identity{};
}

// A missing file reads as an empty vector, so callers that index into the result must check its
// size first.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test has a cache folder of its own inside a temporary one, reached through XDG_CACHE_HOME.
// One IconFileStore stands for one start: KeepDecoded plays the first, and a new store then has to
// live on what was saved.
class IconCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because setenv may invalidate what getenv returned. The optional tells
    // an unset variable from an empty one, so TearDown restores either as it was.
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    ::setenv("XDG_CACHE_HOME", (dir_.Path() / "cache").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    icons_test::WriteBytes(dir_.Path() / name, bytes);
    return (dir_.Path() / name).string();
  }
  fs::path CacheFile() const { return dir_.Path() / "cache/pallaster/icons"; }
  // The file decoded as a start without the cache would (no engine: nothing is shared or kept).
  static gpi::IconPtr Decoded(const std::string& file) {
    // The buffer is gone when this returns, so the icon must hold its own pels.
    std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
    return pallaster::IconFromFile(file, scratch);
  }
  // Decodes the files and keeps them, as one start does.
  static void KeepDecoded(const std::vector<std::string>& files) {
    IconFileStore store;
    for (const std::string& f : files) {
      const gpi::IconPtr icon = Decoded(f);
      // A failed ASSERT leaves only this function, before Save; the calling test goes on and then
      // finds no saved icon.
      ASSERT_TRUE(icon) << f;
      ASSERT_FALSE(store.Find(f, IdentityOf(f))) << f;
      store.Put(f, IdentityOf(f), *icon);
    }
    store.Save();
  }

  pallaster_test::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(IconCache, AnswersThePelsDecodingGives) {
  std::vector<uint32_t> sparse(20 * 12, 0);
  // Every third pel is opaque and the rest are wholly transparent. The last one, i = 237, is
  // 0xFF10211D, and no two opaque pels are alike, so a shifted or swapped pel shows.
  for (size_t i = 0; i < sparse.size(); i += 3) sparse[i] = 0xFF102030u + static_cast<uint32_t>(i);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"alpha.png", Png(48, 48, Picture(200), false)},
      {"palette.png", Png(48, 48, Picture(9), true)},
      {"small-unreduced.png", Png(20, 12, sparse, false)},
      {"pointer.ptr", icons_test::PointerRecord(40)},
  };
  std::vector<std::string> files;
  for (const auto& [name, bytes] : cases) files.push_back(Write(name, bytes));
  const std::string xpm = icons_test::XpmText({". c None", "# c #C04020", "+ c #20A0F0"},
                                              {"..##..", ".####.", "##++##", "##++##", ".####.", "..##.."});
  files.push_back(Write("six.xpm", std::vector<uint8_t>(xpm.begin(), xpm.end())));
  KeepDecoded(files);

  // A new store has nothing in memory from KeepDecoded, so its answers must come from the saved
  // file.
  IconFileStore next;
  for (const std::string& f : files) {
    const gpi::IconPtr cached = next.Find(f, IdentityOf(f));
    ASSERT_TRUE(cached) << f;
    ExpectSamePels(*cached, *Decoded(f), f);
  }
  // Another path to the same file is another file name: the cache does not answer for it.
  const std::string link = (dir_.Path() / "link.png").string();
  fs::create_symlink(files[0], link);
  EXPECT_FALSE(next.Find(link, IdentityOf(link)));
}

TEST_F(IconCache, AChangedFileIsDecodedAgain) {
  const std::string file = Write("app.png", Png(48, 48, Picture(200), false));
  KeepDecoded({file});
  const kernel::File::Identity before = IdentityOf(file);
  // New content under the same path, and a modification time of its own.
  std::vector<uint32_t> other = Picture(200);
  // Only the red bits are turned over; alpha and the picture's size stay as they were, so the pels
  // alone tell old from new.
  for (uint32_t& p : other) p ^= 0x00FF0000u;
  Write("app.png", Png(48, 48, other, false));
  const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  // Setting the time explicitly keeps the identities apart even if both writes fall within one
  // tick of the file system's clock.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  ASSERT_FALSE(IdentityOf(file) == before);

  IconFileStore next;
  EXPECT_FALSE(next.Find(file, IdentityOf(file)));
  // The path is the same as the old entry's, so this must replace that entry; the third store
  // checks that the old identity no longer gets an answer.
  next.Put(file, IdentityOf(file), *Decoded(file));
  next.Save();
  IconFileStore third;
  const gpi::IconPtr cached = third.Find(file, IdentityOf(file));
  ASSERT_TRUE(cached);
  ExpectSamePels(*cached, *Decoded(file), "the new file");
  EXPECT_FALSE(third.Find(file, before)) << "an entry whose file changed is dropped";
}

TEST_F(IconCache, DamagedCutOrForeignCacheFilesAreIgnoredAndWrittenAgain) {
  const std::string a = Write("a.png", Png(48, 48, Picture(200), false));
  const std::string b = Write("b.png", Png(48, 48, Picture(7), true));
  KeepDecoded({a, b});
  const std::vector<uint8_t> good = ReadFile(CacheFile());
  // Two reduced icons take 2 * 4096 = 8192 bytes of colour alone. This also stops the test before
  // the indexing below if no cache file was written.
  ASSERT_GT(good.size(), 2 * 32 * 32 * 4u);
  constexpr size_t kHeader = 40;
  // Bytes 16 and 17 hold the length of the version text, low byte first. That text follows the
  // 40-byte header and the index follows the text: with 12 bytes of version, the index would start
  // at 52. These offsets repeat the store's layout and must change with it.
  const size_t versionBytes = good[16] | (good[17] << 8);
  auto flipped = [&good](size_t at) {
    std::vector<uint8_t> d = good;
    // Turning over one bit changes the byte whatever its value, so each such case really differs
    // from the good file.
    d[at] ^= 0x10;
    return d;
  };
  // The first line fills exactly the 16 bytes before the version length. The next two letters,
  // "so", then read as a length of 0x6F73 = 28531, far beyond the 68 bytes of this text.
  const std::string foreign = "pallaster-icons\nsomething else entirely, of another program or build";
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"cut in the index", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
      {"cut in the last icon's pels", std::vector<uint8_t>(good.begin(), good.end() - 100)},
      {"a pel of the first icon changed", flipped(good.size() - 2 * 4096 - 300)},
      {"a pel of the last icon changed", flipped(good.size() - 1)},
      {"the index changed", flipped(kHeader + versionBytes + 30)},
      {"the version changed", flipped(kHeader + 4)},
      {"the count changed", flipped(20)},
      {"foreign", std::vector<uint8_t>(foreign.begin(), foreign.end())},
      {"zeros", std::vector<uint8_t>(good.size(), 0)},
  };
  for (const auto& [what, bytes] : cases) {
    // Every case starts from its own bytes, made from the good file or from scratch, so what an
    // earlier case saved has no effect.
    icons_test::WriteBytes(CacheFile(), bytes);
    {
      // This store is destroyed before `again` is made, so the second round can rest only on the
      // file.
      IconFileStore store;
      for (const std::string& f : {a, b}) {
        // Nothing or the right pels, never other ones; what was not believed is decoded and put.
        if (const gpi::IconPtr cached = store.Find(f, IdentityOf(f))) {
          ExpectSamePels(*cached, *Decoded(f), what + ": " + f);
        } else {
          store.Put(f, IdentityOf(f), *Decoded(f));
        }
      }
      store.Save();
    }
    IconFileStore again;
    for (const std::string& f : {a, b}) {
      const gpi::IconPtr cached = again.Find(f, IdentityOf(f));
      ASSERT_TRUE(cached) << what << ": written again, " << f;
      ExpectSamePels(*cached, *Decoded(f), what + ", written again: " + f);
    }
  }
}

TEST_F(IconCache, ACacheFolderThatCannotBeMadeChangesNothing) {
  const std::string file = Write("a.png", Png(48, 48, Picture(200), false));
  const fs::path folder = dir_.Path() / "cache/pallaster";
  // WriteBytes creates the parent `cache`, so only the last folder is blocked.
  icons_test::WriteBytes(folder, {'x'});  // a plain file where the folder would be
  KeepDecoded({file});
  EXPECT_EQ(ReadFile(folder), std::vector<uint8_t>{'x'});
  EXPECT_FALSE(IconFileStore().Find(file, IdentityOf(file)));
  // A start shows its icons all the same.
  pallaster_test::HeadlessEngine engine;
  std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
  const gpi::IconPtr icon = pallaster::IconFromFile(file, scratch);
  ASSERT_TRUE(icon);
  ExpectSamePels(*icon, *Decoded(file), "without a cache");
  pallaster::SaveIconCache();
  EXPECT_EQ(ReadFile(folder), std::vector<uint8_t>{'x'});
}

TEST_F(IconCache, AFolderWithoutWritePermissionChangesNothing) {
  // Permission bits do not stop root from creating files, so the save would succeed and the test
  // would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder";
  const std::string file = Write("a.png", Png(48, 48, Picture(200), false));
  const fs::path folder = dir_.Path() / "cache/pallaster";
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0555);
  KeepDecoded({file});
  // An empty folder also rules out a half-written or temporary file left behind. EXPECT lets a
  // failure still reach the chmod that restores the permission.
  EXPECT_TRUE(fs::is_empty(folder));
  ::chmod(folder.c_str(), 0755);
}

TEST_F(IconCache, KeepsOnlyIconsOfFilesThatStillExistAndWereUsedLately) {
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) files.push_back(Write("f" + std::to_string(i) + ".png", Png(48, 48, Picture(20 + i), false)));
  KeepDecoded(files);
  // Taken while the file exists, so that the lookups below ask with the identity the entry was
  // stored under.
  const kernel::File::Identity gone = IdentityOf(files[2]);
  fs::remove(files[2]);
  // f0 is used in every later start; f1 never again; f2 is gone.
  for (uint32_t start = 0; start <= IconFileStore::kKeepSaves; ++start) {
    // The loop makes kKeepSaves + 1 saves, one more than the limit, none of which uses f1. If the
    // limit were 3, starts 0 to 3 would make four.
    IconFileStore store;
    // This lookup is what counts as use and keeps f0 alive; nothing puts it again.
    EXPECT_TRUE(store.Find(files[0], IdentityOf(files[0]))) << start;
    // Start 0 reads the cache as it was saved before f2 was removed, so its entry may still answer
    // there; a later save has to drop it.
    if (start > 0) {
      EXPECT_FALSE(store.Find(files[2], gone)) << "a file that no longer exists is dropped";
    }
    // Each start reads one new file, so each writes the cache.
    const std::string fresh =
        Write("new" + std::to_string(start) + ".png", Png(8, 8, std::vector<uint32_t>(64, 0xFF000000u + start), false));
    store.Put(fresh, IdentityOf(fresh), *Decoded(fresh));
    store.Save();
  }
  IconFileStore last;
  EXPECT_TRUE(last.Find(files[0], IdentityOf(files[0])));
  EXPECT_FALSE(last.Find(files[1], IdentityOf(files[1]))) << "not used in the last writes";
  // What may remain is f0 and the kKeepSaves + 1 new files, so kKeepSaves + 2 entries. Each is
  // allowed 5 bytes a pel for 32 x 32 pels and 200 bytes more, 5320 in all.
  EXPECT_LT(ReadFile(CacheFile()).size(), (IconFileStore::kKeepSaves + 2) * (32 * 32 * 5 + 200));
}

TEST_F(IconCache, AStartKeepsItsIconsForTheNext) {
  const std::string file = Write("app.png", Png(48, 48, Picture(200), false));
  {
    pallaster_test::HeadlessEngine engine;
    ASSERT_TRUE(engine.Started());
    std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
    // No store is touched here: with an engine running, IconFromFile itself has to hand the
    // decoded icon to the cache that SaveIconCache writes.
    ASSERT_TRUE(pallaster::IconFromFile(file, scratch));
    pallaster::SaveIconCache();
    ASSERT_TRUE(fs::exists(CacheFile()));
  }
  // Read after the first engine is gone, so the bytes include anything written while it shut down.
  const std::vector<uint8_t> written = ReadFile(CacheFile());
  {
    pallaster_test::HeadlessEngine engine;
    std::vector<uint8_t> scratch(pallaster::kIconScratchBytes);
    const gpi::IconPtr icon = pallaster::IconFromFile(file, scratch);
    ASSERT_TRUE(icon);
    ExpectSamePels(*icon, *Decoded(file), "a start with the cache");
  }
  // The second engine has ended too, so a change made during its shutdown would also show here.
  EXPECT_EQ(ReadFile(CacheFile()), written) << "a start that read nothing new leaves the file";
}

}  // namespace
