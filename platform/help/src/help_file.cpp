// The compiled help file: reading, checking and writing it (docs/help-format.md).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>

#include "base/little_endian.h"
#include "help/help.h"

namespace help {

namespace {

// Turns the bytes of a compiled help file into a HelpFile and back. ReadHelpFile loads a regular
// file of limited size and hands its bytes to ParseHelpFile, which takes the fields through a
// Reader in file order and stops with a message at the first one that does not fit.
// SerializeHelpFile writes the same fields in the same order, so the two must change together. The
// parser insists on ascending panel numbers because HelpFile::Find, which it also uses for its own
// checks, is a binary search.
constexpr std::string_view kMagic = "VHLP";
constexpr uint16_t kVersion = 1;
constexpr size_t kMaxText = 1u << 20;  // a panel's text; far above any real panel

// A cursor over bytes it does not own. at_ moves only after a successful read, so it stays within
// bytes_ and Left() cannot wrap below zero.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U16(uint16_t& v) { return Take(le::ReadU16(Unread(), 0), v); }
  bool U32(uint32_t& v) { return Take(le::ReadU32(Unread(), 0), v); }
  bool Bytes(size_t n, std::string& out) {
    if (Left() < n) return false;
    out.assign(bytes_.substr(at_, n));
    at_ += n;
    return true;
  }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  // Advances by sizeof(T), so T must be exactly as wide as the field in the file.
  template <class T>
  bool Take(std::optional<T> got, T& v) {
    if (!got) return false;
    v = *got;
    at_ += sizeof(T);
    return true;
  }
  std::span<const uint8_t> Unread() const {
    return {reinterpret_cast<const uint8_t*>(bytes_.data()) + at_, Left()};
  }
  std::string_view bytes_;
  size_t at_ = 0;
};

std::optional<HelpFile> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

// Needs ascending panels: with 10, 20 and 30, a search for 25 stops at 30, the numbers differ and
// the answer is null. The pointer goes into panels and dies when that vector changes.
const HelpPanel* HelpFile::Find(uint16_t number) const {
  auto it = std::lower_bound(panels.begin(), panels.end(), number,
                             [](const HelpPanel& p, uint16_t n) { return p.number < n; });
  return it != panels.end() && it->number == number ? &*it : nullptr;
}

std::optional<HelpFile> ParseHelpFile(std::string_view bytes, std::string* error) {
  Reader r(bytes);
  std::string magic;
  uint16_t version = 0, reserved = 0;
  uint32_t panelCount = 0, indexCount = 0;
  if (!r.Bytes(4, magic) || magic != kMagic) return Fail(error, "not a help file");
  if (!r.U16(version) || !r.U16(reserved) || version != kVersion)
    return Fail(error, "help file version " + std::to_string(version) + " is not supported");
  if (!r.U32(panelCount) || !r.U32(indexCount)) return Fail(error, "help file header is cut short");
  // Each panel takes at least 10 bytes and each index entry 4: counts beyond that are lies.
  if (panelCount > r.Left() / 10 || indexCount > r.Left() / 4) return Fail(error, "help file counts are too large");

  HelpFile file;
  // The count has been checked against the bytes left, which bounds this allocation: 100 bytes
  // left admit at most 10 panels.
  file.panels.reserve(panelCount);
  for (uint32_t i = 0; i < panelCount; ++i) {
    HelpPanel p;
    uint16_t titleLen = 0, linkCount = 0;
    uint32_t textLen = 0;
    // The fixed head of a panel, 2 + 2 + 4 + 2 = 10 bytes; title, text and links follow in that
    // order.
    if (!r.U16(p.number) || !r.U16(titleLen) || !r.U32(textLen) || !r.U16(linkCount))
      return Fail(error, "panel " + std::to_string(i) + " is cut short");
    if (textLen > kMaxText) return Fail(error, "panel " + std::to_string(p.number) + " text is too long");
    if (!r.Bytes(titleLen, p.title) || !r.Bytes(textLen, p.text))
      return Fail(error, "panel " + std::to_string(p.number) + " is cut short");
    // Strictly ascending: 5 after 5 fails just as 4 after 5 does.
    if (!file.panels.empty() && file.panels.back().number >= p.number)
      return Fail(error, "panel " + std::to_string(p.number) + " is out of order or repeated");
    for (uint16_t k = 0; k < linkCount; ++k) {
      HelpLink link;
      uint32_t begin = 0, end = 0;
      if (!r.U32(begin) || !r.U32(end) || !r.U16(link.target))
        return Fail(error, "links of panel " + std::to_string(p.number) + " are cut short");
      // Links must be in text order, not empty and not overlapping, but they may touch: after [0,
      // 4) a link [4, 9) passes and [3, 9) fails.
      size_t lastEnd = p.links.empty() ? 0 : p.links.back().end;
      if (begin < lastEnd || begin >= end || end > p.text.size())
        return Fail(error, "a link of panel " + std::to_string(p.number) + " lies outside its text");
      link.begin = begin;
      link.end = end;
      p.links.push_back(link);
    }
    file.panels.push_back(std::move(p));
  }
  for (uint32_t i = 0; i < indexCount; ++i) {
    HelpIndexEntry e;
    uint16_t termLen = 0;
    if (!r.U16(e.panel) || !r.U16(termLen) || !r.Bytes(termLen, e.term))
      return Fail(error, "index entry " + std::to_string(i) + " is cut short");
    if (!file.Find(e.panel)) return Fail(error, "index entry \"" + e.term + "\" names a missing panel");
    file.index.push_back(std::move(e));
  }
  if (r.Left() != 0) return Fail(error, "help file has bytes after its index");
  // Links may lead to later panels, so their targets can be checked only once the whole panel list
  // is read.
  for (const HelpPanel& p : file.panels)
    for (const HelpLink& l : p.links)
      if (!file.Find(l.target))
        return Fail(error, "panel " + std::to_string(p.number) + " links to missing panel " + std::to_string(l.target));
  return file;
}

std::optional<HelpFile> ReadHelpFile(const std::filesystem::path& path, std::string* error) {
  // The help file may sit on a drive the user can write, so it can be anything: its size is taken
  // from the open file itself, and nothing above the limit is read at all.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(error, "cannot open " + path.string());
  // Closes the descriptor on every return below; it is set up after the check for a failed open,
  // so it never holds a negative one.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st{};
  // O_NONBLOCK above keeps the open from waiting on a pipe without a writer; this test then turns
  // such a file away.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(error, path.string() + " is not a file");
  if (static_cast<uint64_t>(st.st_size) > kMaxHelpFileSize)
    return Fail(error, path.string() + " is larger than " + std::to_string(kMaxHelpFileSize) + " bytes");
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // read may deliver less than asked, so the loop goes on from got; an interrupted call is
  // repeated, and end of file or another error ends it.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A file that changed size while being read is taken as it was read; parsing checks the rest.
  bytes.resize(got);
  auto file = ParseHelpFile(bytes, error);
  if (!file && error) *error = path.string() + ": " + *error;
  return file;
}

// Checks nothing itself: the caller supplies ascending panels, and titles, terms and link counts
// that fit in 16 bits, as the casts narrow silently.
std::string SerializeHelpFile(const HelpFile& file) {
  std::string out(kMagic);
  le::AppendU16(out, kVersion);
  le::AppendU16(out, 0);
  le::AppendU32(out, static_cast<uint32_t>(file.panels.size()));
  le::AppendU32(out, static_cast<uint32_t>(file.index.size()));
  for (const HelpPanel& p : file.panels) {
    le::AppendU16(out, p.number);
    le::AppendU16(out, static_cast<uint16_t>(p.title.size()));
    le::AppendU32(out, static_cast<uint32_t>(p.text.size()));
    le::AppendU16(out, static_cast<uint16_t>(p.links.size()));
    out += p.title;
    out += p.text;
    for (const HelpLink& l : p.links) {
      le::AppendU32(out, static_cast<uint32_t>(l.begin));
      le::AppendU32(out, static_cast<uint32_t>(l.end));
      le::AppendU16(out, l.target);
    }
  }
  for (const HelpIndexEntry& e : file.index) {
    le::AppendU16(out, e.panel);
    le::AppendU16(out, static_cast<uint16_t>(e.term.size()));
    out += e.term;
  }
  return out;
}

}  // namespace help
