#include "font_cache.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "base/cache_file.h"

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

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return text;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
    text.append(buf, n);
    if (text.size() > kMaxFileBytes) {
      text.clear();
      break;
    }
  }
  std::fclose(in);
  return text;
}

}  // namespace

std::string FontCachePath() { return cache::FilePath("fonts"); }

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
