/*
 * Steps through NUL-terminated strings a whole character at a time, so that a trail byte that
 * looks like a letter or a separator is not taken for one. initDbcs fills the lead-byte ranges;
 * CharAt turns them, or the UTF-8 rule, into the step length on which searching, cutting and
 * walking back rest. The last part hands the graphics layer a decoder, an encoder and a table of
 * single bytes, tied together by one code page held for the whole process.
 */
#include "text/dbcs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "base/little_endian.h"
#include "gpi/text.h"
#include "kernel/codepage.h"

namespace pallaster {

namespace {

uint8_t Byte(const char* p) { return static_cast<uint8_t>(*p); }

// Length of the character at p: 2 for a lead byte with a trail byte behind it; in UTF-8 the
// length of a whole sequence (1 to 4); else 1. A terminator never belongs to a character.
size_t CharAt(const DbcsInfo& info, const char* p) {
  // strnlen stops at the terminator, so a sequence broken off at the end of the string is measured
  // on the bytes it has.
  if (info.codePage == kernel::kCodePageUtf8 && Byte(p) >= 0x80)
    return kernel::CharLength(std::string_view(p, strnlen(p, 4)), kernel::kCodePageUtf8);
  return IsLeadByte(info, Byte(p)) && p[1] != '\0' ? 2 : 1;
}

// True when the character at p is longer than one byte (a double-byte character, a UTF-8 sequence).
bool IsMultiByte(const DbcsInfo& info, const char* p) { return *p != '\0' && CharAt(info, p) > 1; }

uint8_t Fold(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 'a' + 'A') : b; }

}  // namespace

bool IsLeadByte(const DbcsInfo& info, uint8_t b) {
  if (!info.isDbcs) return false;
  // With ranges 0x81, 0x9F, 0xE0, 0xFC, 0, 0 the byte 0xE5 misses the first pair and matches the
  // second; 0xFD reaches the 0, 0 pair and is no lead byte.
  for (size_t i = 0; i + 1 < sizeof info.ranges; i += 2) {
    const uint8_t first = info.ranges[i], last = info.ranges[i + 1];
    if (first == 0 && last == 0) break;
    if (b >= first && b <= last) return true;
  }
  return false;
}

void initDbcs(DbcsInfo& info, uint16_t codePage, uint16_t country) {
  info = DbcsInfo{};
  info.country = country;
  if (codePage == 0) codePage = kernel::QueryCodePage();
  if (codePage == 0) {
    const auto ci = kernel::QueryCountryInfo(country);
    codePage = ci && ci->codePage != 0 ? ci->codePage : kernel::kCodePage850;
  }
  info.codePage = codePage;
  if (const auto ranges = kernel::QueryDbcsRanges(codePage)) std::memcpy(info.ranges, ranges->data(), sizeof info.ranges);
  // The first pair read as one little-endian word: 0x81, 0x9F gives 0x9F81, and empty ranges give
  // 0, which switches the double-byte paths off.
  info.isDbcs = le::GetU16(info.ranges, 0);
}

namespace text {

void copy(char* dest, const char* src) { std::memmove(dest, src, std::strlen(src) + 1); }
void append(char* dest, const char* src) { copy(dest + std::strlen(dest), src); }
size_t length(const char* s) { return std::strlen(s); }

int compareBytes(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return Byte(a) - Byte(b);
    if (*a == '\0') return 0;
  }
}

void fill(void* dest, uint8_t value, size_t n) { std::memset(dest, value, n); }
void move(void* dest, const void* src, size_t n) { std::memmove(dest, src, n); }

}  // namespace text

void convertDbcsSpaces(const DbcsInfo& info, char* s) {
  if (!info.isDbcs) return;
  while (*s != '\0') {
    if (!IsLeadByte(info, Byte(s))) {
      ++s;
      continue;
    }
    if (s[1] == '\0') return;
    // The length stays the same, so this works in place. Stepping by pairs keeps a trail byte 0x81
    // followed by '@' (0x40) from being read as a space.
    if (Byte(s) == 0x81 && Byte(s + 1) == 0x40) s[0] = s[1] = ' ';
    s += 2;
  }
}

int isBlank(const DbcsInfo& info, char* s) {
  convertDbcsSpaces(info, s);
  if (*s == '\0') return 0;
  for (; *s != '\0'; ++s)
    if (*s != ' ') return 0;
  return 1;
}

void trim(const DbcsInfo& info, char* s) {
  convertDbcsSpaces(info, s);
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') --n;
  s[n] = '\0';
  size_t lead = 0;
  while (s[lead] == ' ') ++lead;
  // The terminator moves along: "  ab " leaves n = 4 and lead = 2, so 3 bytes move. A string of
  // spaces has n = 0 by now, and lead stays 0.
  if (lead > 0) std::memmove(s, s + lead, n - lead + 1);
}

const char* findChar(const DbcsInfo& info, const char* s, char ch) {
  while (*s != '\0') {
    if (IsLeadByte(info, Byte(s)) && s[1] == '\0') return nullptr;  // a lead byte at the end ends the string
    const size_t n = CharAt(info, s);
    // The length test keeps a trail byte from matching: where 0x83 is a lead byte, the 0x5C behind
    // it equals a backslash but is stepped over. Searching for NUL gives nullptr.
    if (n == 1 && *s == ch) return s;
    s += n;
  }
  return nullptr;
}

char* findChar(const DbcsInfo& info, char* s, char ch) {
  return const_cast<char*>(findChar(info, static_cast<const char*>(s), ch));
}

void appendBounded(const DbcsInfo& info, char* dest, const char* src, size_t n) {
  char* out = dest + std::strlen(dest);
  size_t written = 0;
  while (written < n) {
    const bool danglingLead = IsLeadByte(info, Byte(src)) && src[1] == '\0';
    // The terminator counts as a one-byte character and uses up one of the n bytes. For "a" and a
    // double-byte character, n = 2 writes "a" and NUL; n = 3 writes both characters and no NUL.
    const size_t len = IsMultiByte(info, src) ? CharAt(info, src) : 1;
    if (danglingLead || written + len > n) {
      out[written] = '\0';  // never half a character
      return;
    }
    for (size_t i = 0; i < len; ++i) out[written++] = src[i];
    if (*src == '\0') return;
    src += len;
  }
}

size_t cutAtChar(const DbcsInfo& info, std::string_view text, size_t maxBytes) {
  // A view need not end in NUL, but CharAt looks ahead for one; the copy supplies it, and ends at
  // the first NUL inside the view.
  const std::string terminated(text.substr(0, strnlen(text.data(), text.size())));
  size_t end = 0;
  while (end < terminated.size()) {
    const size_t next = end + CharAt(info, terminated.c_str() + end);
    if (next > maxBytes || next > terminated.size()) break;
    end = next;
  }
  return end;
}

void copyBounded(const DbcsInfo& info, char* area, size_t size, std::string_view text) {
  if (size == 0) return;
  const size_t n = cutAtChar(info, text, size - 1);
  std::memcpy(area, text.data(), n);
  area[n] = '\0';
}

const char* previousChar(const DbcsInfo& info, const char* start, const char* end) {
  if (end <= start) return start;
  if (!info.isDbcs && info.codePage != kernel::kCodePageUtf8) return end - 1;
  const char* last = start;
  // A trail byte can have a lead byte's value, so the boundary cannot be found by looking back
  // from end.
  for (const char* p = start; p < end && *p != '\0'; p += CharAt(info, p)) last = p;
  return last;
}

int compareNoCase(const DbcsInfo& info, const char* a, const char* b) {
  for (;;) {
    if (IsLeadByte(info, Byte(a))) {
      // Lead bytes first, then trail bytes, both unfolded.
      if (*a != *b) return Byte(a) - Byte(b);
      ++a, ++b;
      if (*a != *b) return Byte(a) - Byte(b);
      // Both strings end in a lone lead byte; stepping on would pass their terminators.
      if (*a == '\0') return 0;
      ++a, ++b;
      continue;
    }
    const uint8_t fa = Fold(Byte(a)), fb = Fold(Byte(b));
    if (fa != fb) return fa - fb;
    if (fa == 0) return 0;
    ++a, ++b;
  }
}

namespace {

// The decoder and encoder receive no code page from their caller, so they find it here.
std::atomic<uint16_t> gCodecCodePage{kernel::kCodePageUtf8};

gpi::Decoded DecodeInCodePage(std::string_view text) {
  size_t n = 1;
  const char32_t ch = kernel::FirstToUnicode(text, gCodecCodePage.load(std::memory_order_relaxed), n);
  // At least one byte is reported, so a caller stepping by this length cannot stand still.
  return {ch, static_cast<uint32_t>(std::max<size_t>(1, n))};
}

std::string EncodeInCodePage(char32_t ch) {
  return kernel::FromUnicode(ch, gCodecCodePage.load(std::memory_order_relaxed));
}

// The bytes of the code page that are a character by themselves wherever they stand: every byte
// but the lead bytes of a double-byte code page, ASCII alone in UTF-8. Made once for each code page
// and kept, since the decoder may be measuring with them while another codec is installed.
const gpi::SingleBytes* SingleBytesOf(uint16_t codePage) {
  static std::mutex lock;
  static std::map<uint16_t, std::unique_ptr<gpi::SingleBytes>> made;
  const std::lock_guard held(lock);
  std::unique_ptr<gpi::SingleBytes>& singles = made[codePage];
  if (!singles) {
    DbcsInfo info;
    initDbcs(info, codePage, 0);
    singles = std::make_unique<gpi::SingleBytes>();
    for (size_t b = 0; b < singles->size(); ++b) {
      const char byte = static_cast<char>(b);
      const bool single = codePage == kernel::kCodePageUtf8 ? b < 0x80 : !IsLeadByte(info, static_cast<uint8_t>(b));
      size_t n = 1;
      (*singles)[b] = single ? kernel::FirstToUnicode(std::string_view(&byte, 1), codePage, n) : gpi::kNotSingle;
    }
  }
  // The pointer stays good after the lock is released: tables are not removed, nor changed once
  // filled.
  return singles.get();
}

}  // namespace

void InstallTextCodec(uint16_t codePage) {
  if (codePage == 0) codePage = kernel::QueryCodePage();
  // Stored before the functions are installed, so that once in place they read this code page.
  gCodecCodePage.store(codePage);
  gpi::SetTextDecoder(&DecodeInCodePage, SingleBytesOf(codePage));
  gpi::SetTextEncoder(&EncodeInCodePage);
}

}  // namespace pallaster
