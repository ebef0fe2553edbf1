/*
 * Keeps decoded icons in one cache file: Find returns the icon whose path and identity match an
 * entry, Put adds one in memory, and Save writes a new file and loads it again. Find and Put first
 * run Open, which works out the path and build version once and reads the index; pels stay on disk
 * until asked for. An index hash and a hash per icon guard the contents. generation_ numbers the
 * write the loaded file came from, and entries used since are stamped generation_ + 1, by which
 * Save chooses what to keep. The private methods run with mu_ held.
 */
#include "launch/icon_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "base/cache_file.h"

namespace pallaster {

namespace {

// Numbers are in the machine's own order: the file never leaves the machine that wrote it, and
// the version names the build that did.
constexpr char kMagic[16] = {'p', 'a', 'l', 'l', 'a', 's', 't', 'e', 'r', '-', 'i', 'c', 'o', 'n', 's', '\n'};
constexpr size_t kHeaderBytes = 40;  // magic, version length, count, generation, index length, index hash
// Must equal the bytes Save puts for an entry besides its name: Save works out the pel offsets
// from it before it builds the index, so a field added there and in Load changes this too.
constexpr size_t kEntryBytes = 84;   // an index entry without its file name
constexpr size_t kMaxFileName = 4096;

// What proves the pels would come out the same: this build of the program (whose decoders and
// reduction are linked in) and the PNG library it runs with.
std::string BuildVersion() {
  struct stat st {};
  if (::stat("/proc/self/exe", &st) != 0) return "";
  return "1 " + gpi::IconDecoderVersion() + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// The mask is twice as high as the icon and is rounded up to whole bytes. At 32 x 32 it takes 2048
// bits or 256 bytes, and colour adds 32 * 32 * 4 = 4096, so PelBytes gives 4352; at 5 x 3 the mask
// is 30 bits in 4 bytes.
size_t MaskBytes(int32_t w, int32_t h) { return (static_cast<size_t>(w) * 2 * static_cast<size_t>(h) + 7) / 8; }
size_t PelBytes(int32_t w, int32_t h, bool color) {
  return MaskBytes(w, h) + (color ? static_cast<size_t>(w) * static_cast<size_t>(h) * 4 : 0);
}

// The mask one bit a pel (its pels are 0 or kMaskSet), then the colour pels as they are. Empty for
// an icon this cannot hold.
std::vector<uint8_t> EncodePels(const gpi::Icon& icon) {
  const int32_t w = icon.Width(), h = icon.Height();
  if (w < 1 || h < 1 || w > IconFileStore::kMaxSide || h > IconFileStore::kMaxSide || icon.MaskHeight() != 2 * h)
    return {};
  if (icon.HasColor() && (icon.color.Width() != w || icon.color.Height() != h)) return {};
  std::vector<uint8_t> out(PelBytes(w, h, icon.HasColor()), 0);
  const std::span<const uint32_t> mask = icon.mask.Pixels();
  for (size_t i = 0; i < mask.size(); ++i) {
    const uint32_t p = mask[i];
    if (p == 0) continue;
    if (p != gpi::kMaskSet) return {};
    // The lowest bit comes first, as DecodePels expects: pel 10 is bit 2 of byte 1.
    out[i / 8] = static_cast<uint8_t>(out[i / 8] | (1u << (i % 8)));
  }
  if (icon.HasColor()) {
    const std::span<const uint32_t> color = icon.color.Pixels();
    std::memcpy(out.data() + MaskBytes(w, h), color.data(), color.size_bytes());
  }
  return out;
}

// Undoes EncodePels. The caller must pass at least PelBytes(w, h, color) bytes, which is the size
// ReadPels gives its output.
gpi::IconPtr DecodePels(int32_t w, int32_t h, bool color, gpi::Point hotspot, std::span<const uint8_t> pels) {
  auto icon = std::make_shared<gpi::Icon>();
  icon->mask.Resize(w, 2 * h, 0);
  const std::span<uint32_t> mask = icon->mask.Pixels();
  for (size_t i = 0; i < mask.size(); i += 8) {
    const uint8_t bits = pels[i / 8];
    if (!bits) continue;  // the mask starts clear
    // The last byte may be partly used: with 30 mask pels, i = 24 leaves 6.
    const size_t n = std::min<size_t>(8, mask.size() - i);
    for (size_t k = 0; k < n; ++k) mask[i + k] = gpi::kMaskSet & (0u - ((bits >> k) & 1u));
  }
  if (color) {
    icon->color.Resize(w, h, 0);
    const std::span<uint32_t> c = icon->color.Pixels();
    std::memcpy(c.data(), pels.data() + MaskBytes(w, h), c.size_bytes());
  }
  icon->hotspot = hotspot;
  return icon;
}

class Writer {
 public:
  template <class T>
    requires std::is_arithmetic_v<T>
  void Put(T v) {
    const size_t at = b_.size();
    b_.resize(at + sizeof v);
    std::memcpy(b_.data() + at, &v, sizeof v);
  }
  void Put(std::span<const uint8_t> bytes) { b_.insert(b_.end(), bytes.begin(), bytes.end()); }
  void Put(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); }
  std::vector<uint8_t>& Bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  // Fails without moving on or touching v when too few bytes are left. at_ never passes b_.size(),
  // so the subtraction cannot wrap.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  bool Get(T& v) {
    if (b_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, b_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool Get(size_t n, std::string& s) {
    if (b_.size() - at_ < n) return false;
    s.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ == b_.size(); }

 private:
  std::span<const uint8_t> b_;
  size_t at_ = 0;
};

bool ReadWhole(kernel::File& f, uint64_t at, std::span<uint8_t> into) {
  // Seek takes a signed offset, so a larger one is refused before the cast.
  if (at > static_cast<uint64_t>(INT64_MAX)) return false;
  const auto pos = f.Seek(static_cast<int64_t>(at), kernel::SeekFrom::Begin);
  return pos && *pos == at && f.Read(into).ValueOr(0) == into.size();
}

}  // namespace

IconFileStore::IconFileStore() = default;

// Save takes mu_ itself, and returns at once when no icon was put or found damaged.
IconFileStore::~IconFileStore() { Save(); }

// opened_ is set before anything can fail, so an unusable file is not tried again at each look-up.
// An empty path_ makes both Load and Save return early.
void IconFileStore::Open() {
  if (opened_) return;
  opened_ = true;
  path_ = cache::FilePath("icons");
  version_ = BuildVersion();
  if (version_.empty()) path_.clear();  // nothing would prove a read icon fresh
  Load();
}

bool IconFileStore::HasNews() const {
  std::lock_guard lk(mu_);
  return changed_;
}

// Starts from an empty store and fills it only after the whole index has passed, so an early
// return leaves no entries, no open file and generation 0. Save calls it after a write, which also
// drops the pels held in memory.
void IconFileStore::Load() {
  entries_.clear();
  byInode_.clear();
  file_ = kernel::File();
  generation_ = 0;
  if (path_.empty()) return;
  auto opened = kernel::File::Open(path_, kernel::OpenMode::Read);
  if (!opened) return;
  kernel::File f = std::move(*opened);
  const uint64_t size = f.QuerySize().ValueOr(0);
  uint8_t header[kHeaderBytes];
  if (size < kHeaderBytes || !ReadWhole(f, 0, header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) return;
  Reader h(header);
  char skip[sizeof kMagic];
  uint32_t versionBytes = 0, count = 0, generation = 0, indexBytes = 0;
  uint64_t indexHash = 0;
  h.Get(skip), h.Get(versionBytes), h.Get(count), h.Get(generation), h.Get(indexBytes), h.Get(indexHash);
  // Lengths are bounded before the buffer is made: 512 entries of at most 84 + 4096 bytes allow an
  // index of 2140160 bytes. The version's length must match first, as the memcmp below reads that
  // many bytes of version_.
  if (versionBytes != version_.size() || count > kMaxIcons || indexBytes > count * (kEntryBytes + kMaxFileName) ||
      kHeaderBytes + versionBytes + indexBytes > size)
    return;
  std::vector<uint8_t> rest(versionBytes + indexBytes);
  // The file position is still just behind the header, so version and index come in one read
  // without a seek.
  if (f.Read(rest).ValueOr(0) != rest.size() || std::memcmp(rest.data(), version_.data(), versionBytes) != 0 ||
      cache::Hash(std::span(rest).subspan(versionBytes)) != indexHash)
    return;
  const uint64_t dataStart = kHeaderBytes + versionBytes + indexBytes;
  Reader r(std::span<const uint8_t>(rest).subspan(versionBytes));
  std::vector<Entry> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Entry e;
    uint32_t color = 0, fileBytes = 0;
    // The order and widths of these fields are those of the Put calls in Save; the two change
    // together.
    if (!r.Get(e.id.device) || !r.Get(e.id.inode) || !r.Get(e.id.size) || !r.Get(e.id.modifiedNs) ||
        !r.Get(e.id.changedNs) || !r.Get(e.at) || !r.Get(e.hash) || !r.Get(e.width) || !r.Get(e.height) ||
        !r.Get(e.hotspot.x) || !r.Get(e.hotspot.y) || !r.Get(color) || !r.Get(e.generation) || !r.Get(fileBytes) ||
        fileBytes == 0 || fileBytes > kMaxFileName || !r.Get(fileBytes, e.file))
      return;
    // e.at is checked against size before size - e.at is formed, which therefore cannot wrap. An
    // entry's generation may equal the header's, as it does for icons used just before that write,
    // but not exceed it.
    if (e.width < 1 || e.height < 1 || e.width > kMaxSide || e.height > kMaxSide || color > 1 ||
        e.generation > generation || e.at < dataStart || e.at > size ||
        PelBytes(e.width, e.height, color == 1) > size - e.at)
      return;
    e.color = color == 1;
    read.push_back(std::move(e));
  }
  if (!r.AtEnd()) return;
  entries_ = std::move(read);
  for (size_t i = 0; i < entries_.size(); ++i) byInode_.emplace(entries_[i].id.inode, i);
  file_ = std::move(f);
  generation_ = generation;
}

// Takes the pels from memory for an icon put since the last load, else from file_. The index hash
// does not cover pels, so damage to them shows here, when the icon is wanted.
bool IconFileStore::ReadPels(const Entry& e, std::vector<uint8_t>& out) {
  if (!e.pels.empty()) {
    out = e.pels;
    return true;
  }
  out.resize(PelBytes(e.width, e.height, e.color));
  return file_.IsOpen() && ReadWhole(file_, e.at, out) && cache::Hash(out) == e.hash;
}

void IconFileStore::Damaged() {
  // One damaged icon and the rest are not believed either, but for those already read and found
  // whole; the file is written again.
  const uint32_t now = generation_ + 1;
  std::erase_if(entries_, [now](const Entry& e) { return e.pels.empty() && e.generation != now; });
  // Erasing moved the entries, so the positions in the map are no longer right.
  byInode_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) byInode_.emplace(entries_[i].id.inode, i);
  changed_ = true;
}

gpi::IconPtr IconFileStore::Find(std::string_view file, const kernel::File::Identity& id) {
  std::lock_guard lk(mu_);
  Open();
  const auto [first, last] = byInode_.equal_range(id.inode);
  for (auto it = first; it != last; ++it) {
    Entry& e = entries_[it->second];
    // One inode can have several entries, for hard links or for an earlier state of the file, so
    // the full identity and the path must both match.
    if (e.id != id || e.file != file) continue;
    std::vector<uint8_t> pels;
    if (!ReadPels(e, pels)) {
      // This may erase the entry e refers to, so e is not used afterwards.
      Damaged();
      return nullptr;
    }
    // Records the use for the next Save but leaves changed_ alone: look-ups that succeed cause no
    // write by themselves.
    e.generation = generation_ + 1;
    return DecodePels(e.width, e.height, e.color, e.hotspot, pels);
  }
  return nullptr;
}

void IconFileStore::Put(std::string_view file, const kernel::File::Identity& id, const gpi::Icon& icon) {
  std::lock_guard lk(mu_);
  Open();
  if (path_.empty() || file.empty() || file.size() > kMaxFileName) return;
  // Counts the icons held in memory, not those loaded from the file; a successful Save brings the
  // count back to 0.
  const size_t fresh = static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return !e.pels.empty();
  }));
  if (fresh >= kMaxIcons) return;
  Entry e;
  e.pels = EncodePels(icon);
  if (e.pels.empty()) return;
  e.file = std::string(file);
  e.id = id;
  e.width = icon.Width();
  e.height = icon.Height();
  e.hotspot = icon.hotspot;
  e.color = icon.HasColor();
  e.generation = generation_ + 1;
  e.hash = cache::Hash(e.pels);
  byInode_.emplace(id.inode, entries_.size());
  entries_.push_back(std::move(e));
  changed_ = true;
}

void IconFileStore::Save() {
  std::lock_guard lk(mu_);
  if (!changed_ || path_.empty()) return;
  changed_ = false;  // a folder that cannot be written is not tried again at every pause
  const uint32_t next = generation_ + 1;
  // Those used now first, then the most recently used of the rest whose files are still the same.
  std::vector<const Entry*> kept;
  // kept and older point into entries_, which must not change until the Load at the end.
  for (const Entry& e : entries_)
    if (e.generation == next) kept.push_back(&e);
  std::vector<const Entry*> older;
  // With next = 20, generation 4 is still kept and 3 is dropped. Adding on the left avoids next -
  // kKeepSaves, which would wrap in the first writes.
  for (const Entry& e : entries_)
    if (e.generation != next && e.generation + kKeepSaves >= next) older.push_back(&e);
  std::stable_sort(older.begin(), older.end(),
                   [](const Entry* a, const Entry* b) { return a->generation > b->generation; });
  for (const Entry* e : older) {
    if (kept.size() >= kMaxIcons) break;
    auto f = kernel::File::Open(e->file, kernel::OpenMode::Read);
    if (f && f->QueryIdentity().ValueOr({}) == e->id) kept.push_back(e);
  }
  if (kept.size() > kMaxIcons) kept.resize(kMaxIcons);

  // All pels are gathered before the file is written, because loaded entries are still read from
  // file_. An icon whose pels fail the check is left out and the rest are written.
  std::vector<std::vector<uint8_t>> pels;
  std::vector<const Entry*> written;
  for (const Entry* e : kept) {
    std::vector<uint8_t> p;
    if (ReadPels(*e, p)) {
      pels.push_back(std::move(p));
      written.push_back(e);
    }
  }
  size_t indexBytes = 0;
  for (const Entry* e : written) indexBytes += kEntryBytes + e->file.size();
  Writer index;
  // Offsets count from the start of the file, so the index size has to be known first. With a
  // 60-byte version and one entry with a 20-byte path, the pels begin at 40 + 60 + 104 = 204.
  uint64_t at = kHeaderBytes + version_.size() + indexBytes;
  for (size_t i = 0; i < written.size(); ++i) {
    const Entry& e = *written[i];
    index.Put(e.id.device), index.Put(e.id.inode), index.Put(e.id.size), index.Put(e.id.modifiedNs);
    index.Put(e.id.changedNs), index.Put(at), index.Put(cache::Hash(pels[i])), index.Put(e.width), index.Put(e.height);
    index.Put(e.hotspot.x), index.Put(e.hotspot.y), index.Put(uint32_t{e.color}), index.Put(e.generation);
    index.Put(static_cast<uint32_t>(e.file.size())), index.Put(std::string_view(e.file));
    at += pels[i].size();
  }
  Writer out;
  out.Put(std::span(reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic));
  out.Put(static_cast<uint32_t>(version_.size())), out.Put(static_cast<uint32_t>(written.size())), out.Put(next);
  out.Put(static_cast<uint32_t>(indexBytes)), out.Put(cache::Hash(index.Bytes()));
  out.Put(std::string_view(version_));
  out.Put(index.Bytes());
  for (const std::vector<uint8_t>& p : pels) out.Put(p);
  // Read back at once, so that the icons put now are held by the file rather than in memory.
  if (cache::WriteFile(path_, {out.Bytes()})) Load();
}

}  // namespace pallaster
