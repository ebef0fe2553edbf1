#include "font_cache.h"

#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GZIP_H

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "base/cache_file.h"
#include "base/little_endian.h"

namespace gpi::detail {

namespace {

constexpr std::string_view kMagic = "pallaster-fonts";
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxRecords = 256;
// Measures beyond this are no font of this system's: the record is not believed.
constexpr int64_t kMaxMeasure = 4096;

// The file as it is now, or empty when it cannot be looked at.
std::string Identity(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  char buf[160];
  std::snprintf(buf, sizeof buf, "%llu %llu %lld %lld.%09ld %lld.%09ld", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec),
                st.st_ctim.tv_nsec);
  return buf;
}

// Takes the next word (up to a blank) off the front of line.
std::string_view Word(std::string_view& line) {
  const size_t end = line.find(' ');
  const std::string_view w = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return w;
}

bool Number(std::string_view w, int64_t lo, int64_t hi, int32_t& out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || end != w.data() + w.size() || w.empty() || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The whole file, in one read where its size is known; empty when it cannot be read or is above
// limit.
std::string ReadAll(const std::string& path, size_t limit = kMaxFileBytes) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {};
  struct stat st {};
  const bool sized = ::fstat(::fileno(in), &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= limit;
  std::string text(sized ? static_cast<size_t>(st.st_size) + 1 : 8192, '\0');
  size_t used = 0;
  for (;;) {
    if (used == text.size()) {
      if (used > limit) break;
      text.resize(used * 2);
    }
    const size_t n = std::fread(text.data() + used, 1, text.size() - used, in);
    if (n == 0) break;
    used += n;
  }
  std::fclose(in);
  text.resize(used > limit ? 0 : used);
  return text;
}

constexpr std::string_view kFacesMagic = "pallaster-faces 1\n";
constexpr size_t kMaxFaces = 16;
constexpr size_t kMaxFaceBytes = 4 << 20;  // a file, compressed or not
constexpr size_t kMaxFacesFileBytes = 16 << 20;

struct KeptFace {
  std::string file;
  std::string identity;
  FaceBytes face;
};

// Reads n bytes off the front of rest; false when fewer are left.
bool Take(std::string_view& rest, size_t n, std::string_view& out) {
  if (rest.size() < n) return false;
  out = rest.substr(0, n);
  rest.remove_prefix(n);
  return true;
}

bool TakeU32(std::string_view& rest, uint32_t& v) {
  std::string_view b;
  if (!Take(rest, 4, b)) return false;
  v = le::GetU32({reinterpret_cast<const uint8_t*>(b.data()), 4}, 0);
  return true;
}

uint64_t GetU64(std::string_view b) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(b.data()), 8);
  return le::GetU32(bytes, 0) | (uint64_t{le::GetU32(bytes, 4)} << 32);
}

void AppendU64(std::string& out, uint64_t v) {
  le::AppendU32(out, static_cast<uint32_t>(v));
  le::AppendU32(out, static_cast<uint32_t>(v >> 32));
}

// The faces file: the magic line, the body's length and hash (eight bytes each), then per face
// the lengths and bytes of its path, its identity and its uncompressed bytes.
std::vector<KeptFace> ReadFaces(const std::string& path) {
  // Read whole into one block that the faces' bytes point into.
  const auto text = std::make_shared<const std::string>(ReadAll(path, kMaxFacesFileBytes));
  std::string_view rest(*text), magic, head;
  if (!Take(rest, kFacesMagic.size(), magic) || magic != kFacesMagic || !Take(rest, 16, head)) return {};
  const uint64_t length = GetU64(head), hash = GetU64(head.substr(8));
  if (length != rest.size() || cache::Hash({reinterpret_cast<const uint8_t*>(rest.data()), rest.size()}) != hash) return {};
  std::vector<KeptFace> faces;
  while (!rest.empty()) {
    uint32_t fileBytes = 0, idBytes = 0, dataBytes = 0;
    std::string_view file, id, data;
    if (faces.size() >= kMaxFaces || !TakeU32(rest, fileBytes) || !Take(rest, fileBytes, file) ||
        !TakeU32(rest, idBytes) || !Take(rest, idBytes, id) || !TakeU32(rest, dataBytes) ||
        dataBytes > kMaxFaceBytes || dataBytes == 0 || !Take(rest, dataBytes, data) || file.empty() || file[0] != '/' ||
        id.empty())
      return {};
    faces.push_back({std::string(file), std::string(id),
                     {text, {reinterpret_cast<const uint8_t*>(data.data()), data.size()}}});
  }
  return faces;
}

void WriteFaces(const std::string& path, const std::vector<KeptFace>& faces) {
  std::string body;
  for (const KeptFace& f : faces) {
    le::AppendU32(body, static_cast<uint32_t>(f.file.size()));
    body += f.file;
    le::AppendU32(body, static_cast<uint32_t>(f.identity.size()));
    body += f.identity;
    le::AppendU32(body, static_cast<uint32_t>(f.face.bytes.size()));
    body.append(reinterpret_cast<const char*>(f.face.bytes.data()), f.face.bytes.size());
  }
  const std::span<const uint8_t> bodyBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  std::string head;
  AppendU64(head, body.size());
  AppendU64(head, cache::Hash(bodyBytes));
  (void)cache::WriteFile(path, {std::span(reinterpret_cast<const uint8_t*>(kFacesMagic.data()), kFacesMagic.size()),
                               std::span(reinterpret_cast<const uint8_t*>(head.data()), head.size()), bodyBytes});
}

// The gzip file's bytes inflated, by FreeType's own inflater; none when it is no gzip file or
// does not inflate to the length its trailer gives.
std::optional<FaceBytes> Inflate(const std::string& file) {
  const std::string in = ReadAll(file, kMaxFaceBytes);
  if (in.size() < 18 || static_cast<uint8_t>(in[0]) != 0x1F || static_cast<uint8_t>(in[1]) != 0x8B) return std::nullopt;
  // The trailer's last four bytes: the inflated length, little-endian.
  const uint32_t length = le::GetU32({reinterpret_cast<const uint8_t*>(in.data()), in.size()}, in.size() - 4);
  if (length == 0 || length > kMaxFaceBytes) return std::nullopt;
  FT_MemoryRec_ memory{};
  memory.alloc = [](FT_Memory, long size) { return std::malloc(static_cast<size_t>(size)); };
  memory.free = [](FT_Memory, void* block) { std::free(block); };
  memory.realloc = [](FT_Memory, long, long size, void* block) { return std::realloc(block, static_cast<size_t>(size)); };
  auto out = std::make_shared<std::vector<uint8_t>>(length);
  FT_ULong got = length;
  if (FT_Gzip_Uncompress(&memory, out->data(), &got, reinterpret_cast<const FT_Byte*>(in.data()), in.size()) != 0 ||
      got != length)
    return std::nullopt;
  const std::span<const uint8_t> bytes(*out);
  return FaceBytes{std::move(out), bytes};
}

}  // namespace

std::string FontCachePath() { return cache::FilePath("fonts"); }

std::optional<FaceBytes> UncompressedFace(const std::string& file) {
  static std::mutex lock;
  static std::string path;
  static std::vector<KeptFace> kept;
  static bool read = false;
  std::lock_guard g(lock);
  const std::string cachePath = cache::FilePath("faces");
  if (!read || cachePath != path) {  // read once, and again for another cache folder (tests)
    path = cachePath;
    kept = path.empty() ? std::vector<KeptFace>{} : ReadFaces(path);
    read = true;
  }
  const std::string id = Identity(file);
  if (id.empty() || file.empty() || file[0] != '/') return Inflate(file);
  for (const KeptFace& f : kept)
    if (f.file == file && f.identity == id) return f.face;
  auto bytes = Inflate(file);
  if (!bytes) return std::nullopt;
  // Kept: this face, and those of the others whose files are unchanged.
  std::vector<KeptFace> next{{file, id, *bytes}};
  for (KeptFace& f : kept)
    if (next.size() < kMaxFaces && f.file != file && Identity(f.file) == f.identity) next.push_back(std::move(f));
  kept = std::move(next);
  if (!path.empty()) WriteFaces(path, kept);
  return bytes;
}

FontMeasureCache::FontMeasureCache(std::string version) : version_(std::move(version)), path_(FontCachePath()) {
  if (path_.empty()) return;
  const std::string text = ReadAll(path_);
  std::string_view rest(text);
  auto nextLine = [&rest](std::string_view& line) {
    const size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) return false;  // every line, the last too, ends in a line feed
    line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || line != std::string(kMagic) + " " + version_) return;
  std::vector<Record> read;
  while (!rest.empty()) {
    // pels, ok, the six measures, then the file's identity (five words) and its path to the end.
    Record r;
    int32_t ok = 0;
    FaceMeasures& m = r.measures;
    if (!nextLine(line) || read.size() >= kMaxRecords || !Number(Word(line), 0, kMaxMeasure, r.pels) ||
        !Number(Word(line), 0, 1, ok) || !Number(Word(line), 0, kMaxMeasure, m.maxAscender) ||
        !Number(Word(line), 0, kMaxMeasure, m.maxDescender) || !Number(Word(line), 0, kMaxMeasure, m.maxBaselineExt) ||
        !Number(Word(line), 0, kMaxMeasure, m.externalLeading) || !Number(Word(line), 0, kMaxMeasure, m.maxCharInc) ||
        !Number(Word(line), 0, kMaxMeasure, m.averageCharWidth))
      return;
    // What measuring gives always has these; a record without them was not written here.
    if (m.maxBaselineExt != m.maxAscender + m.maxDescender || (ok == 1 && m.maxBaselineExt == 0)) return;
    m.ok = ok == 1;
    for (int i = 0; i < 5; ++i) {
      const std::string_view w = Word(line);
      if (w.empty()) return;
      if (!r.identity.empty()) r.identity += ' ';
      r.identity += w;
    }
    if (line.empty() || line[0] != '/') return;
    r.file = std::string(line);
    read.push_back(std::move(r));
  }
  records_ = std::move(read);
}

std::optional<FaceMeasures> FontMeasureCache::Find(const std::string& file, int32_t pels) {
  const std::string id = Identity(file);
  if (id.empty()) return std::nullopt;
  for (const Record& r : records_) {
    if (r.file != file || r.pels != pels || r.identity != id) continue;
    Keep(r);
    return r.measures;
  }
  return std::nullopt;
}

void FontMeasureCache::Put(const std::string& file, int32_t pels, const FaceMeasures& m) {
  const std::string id = Identity(file);
  if (id.empty() || file.empty() || file[0] != '/' || file.find('\n') != std::string::npos) return;
  Keep({file, pels, id, m});
  changed_ = true;
}

void FontMeasureCache::Keep(const Record& r) {
  for (const Record& u : used_)
    if (u.file == r.file && u.pels == r.pels) return;  // the catalogue lists some faces twice
  used_.push_back(r);
}

void FontMeasureCache::Save() {
  if (!changed_ || path_.empty()) return;
  std::string text = std::string(kMagic) + " " + version_ + "\n";
  for (const Record& r : used_) {
    const FaceMeasures& m = r.measures;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d ", r.pels, m.ok ? 1 : 0, m.maxAscender, m.maxDescender,
                  m.maxBaselineExt, m.externalLeading, m.maxCharInc, m.averageCharWidth);
    text += buf;
    text += r.identity;
    text += ' ';
    text += r.file;
    text += '\n';
  }
  (void)cache::WriteFile(path_, {std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())});
}

}  // namespace gpi::detail
