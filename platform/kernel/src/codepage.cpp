// Code pages 437, 850 and 932 and UTF-8. The byte-to-Unicode tables come from the C library's
// iconv once per process; upper-casing follows Unicode and stays within the code page.
#include "kernel/codepage.h"

#include <cwctype>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <iconv.h>
#include <locale.h>

#include "base/little_endian.h"
#include "state.h"

namespace kernel {
namespace {

// Measures, upper-cases and converts text by code page, and answers country conventions. The text
// functions turn code page 0 into the active one, then branch by encoding: UTF-8 is decoded
// arithmetically, 437 and 850 index 256-entry tables, and 932 adds a table indexed by byte pair
// and a reverse map. The tables are built on first use and only read afterwards, so the lock
// guards just the active code page in the shared kernel state. CharLength sets the step for
// UpperCase, while conversion to Unicode runs through FirstResolved.
constexpr char32_t kReplacement = 0xFFFD;

// Owns one iconv descriptor, hence no copying: a second owner would close it twice. UTF-32LE names
// its byte order, so the output carries no byte-order mark.
struct Converter {
  iconv_t cd;
  explicit Converter(const char* from) : cd(iconv_open("UTF-32LE", from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Takes one or two bytes. Without a descriptor, ASCII still converts and the rest becomes
  // kReplacement.
  char32_t Convert(const char* bytes, size_t n) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return n == 1 && static_cast<unsigned char>(*bytes) < 0x80 ? *bytes : kReplacement;
    // Returns the descriptor to its initial state, so a failed conversion cannot affect the next
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
    unsigned char out[8] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = n, outLeft = sizeof out;
    // Exactly one character must result: all input used and 4 of the 8 output bytes filled. The
    // spare room lets a result of two code points show up as outLeft 0 and be refused.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 || outLeft != 4)
      return kReplacement;
    return static_cast<char32_t>(le::GetU32(out, 0));
  }
};

locale_t UnicodeLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// ASCII is handled without the locale, so it works even when newlocale failed; other characters
// then stay unchanged.
char32_t UpperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (locale_t l = UnicodeLocale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
  return c;
}

bool IsLead932(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct SingleByteTable {
  std::array<char32_t, 256> unicode{};
  std::array<unsigned char, 256> upper{};
  explicit SingleByteTable(const char* name) {
    Converter conv(name);
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      unicode[b] = conv.Convert(&c, 1);
    }
    // Needs the finished unicode table, since a capital may sit at any byte. In 437, byte 0x81
    // (U+00FC) finds U+00DC at 0x9A; a letter whose capital is not in the code page keeps its own
    // byte.
    for (int b = 0; b < 256; ++b) {
      upper[b] = static_cast<unsigned char>(b);
      char32_t u = UpperOf(unicode[b]);
      if (u == unicode[b]) continue;
      for (int c = 0; c < 256; ++c) {
        if (unicode[c] == u) {
          upper[b] = static_cast<unsigned char>(c);
          break;
        }
      }
    }
  }
};

struct Table932 {
  std::array<char32_t, 256> single{};
  // Indexed by lead << 8 | trail; pairs that are not filled in below stay kReplacement.
  std::vector<char32_t> dbcs = std::vector<char32_t>(65536, kReplacement);
  std::unordered_map<char32_t, uint16_t> reverse;
  Table932() {
    Converter conv("CP932");
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      // A lead byte alone is no character, so its entry is the replacement.
      single[b] = IsLead932(static_cast<unsigned char>(b)) ? kReplacement : conv.Convert(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLead932(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char32_t u = conv.Convert(pair, 2);
        auto code = static_cast<uint16_t>(lead << 8 | trail);
        dbcs[code] = u;
        // Several pairs can decode to the same character; emplace keeps the first, which is the
        // lowest code because the loops ascend.
        if (u != kReplacement) reverse.emplace(u, code);
      }
    }
  }
};

// Both tables are built on the first call. Any code page other than 437 gets the 850 table, so
// callers sort out 932 and UTF-8 beforehand.
const SingleByteTable& Table(uint16_t codePage) {
  static const SingleByteTable t437("CP437");
  static const SingleByteTable t850("CP850");
  return codePage == kCodePage437 ? t437 : t850;
}

const Table932& Dbcs() {
  static const Table932 t;
  return t;
}

// QueryCodePage takes the state mutex, so loops resolve once up front and pass the result on. One
// text is then read in a single code page even if SetCodePage runs meanwhile.
uint16_t Resolve(uint16_t codePage) { return codePage == 0 ? QueryCodePage() : codePage; }

// Decodes one UTF-8 character; answers its length, or 0 when the bytes form none.
size_t DecodeUtf8(std::string_view text, char32_t& c) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = b(0);
  // The leading bits give the length: 110 is 2, 1110 is 3, 11110 is 4. Continuation bytes and
  // other values give 0. The text must not be empty.
  size_t n = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
  if (n == 0 || n > text.size()) return 0;
  // The mask keeps the payload bits: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4. E2 82 AC starts
  // as 2, becomes 0x82 and ends as 0x20AC.
  c = n == 1 ? first : first & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = c << 6 | (b(i) & 0x3F);
  }
  // Smallest value for each length, which refuses overlong forms: C0 80 decodes to 0, below 0x80.
  // On failure c may already be overwritten, so callers must test the length first.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

// Writes up to 4 bytes without a terminator and answers the count. The range of c is not checked
// here.
size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) { out[0] = static_cast<char>(c); return 1; }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

bool IsSupportedCodePage(uint16_t codePage) {
  return codePage == kCodePage437 || codePage == kCodePage850 || codePage == kCodePage932 || codePage == kCodePageUtf8;
}

uint16_t QueryCodePage() {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  return state.codePage;
}

ErrorOr<void> SetCodePage(uint16_t codePage) {
  if (!IsSupportedCodePage(codePage)) return Error::InvalidParameter;
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  // Must come before the assignment: configuring sets the active code page and would otherwise
  // replace this choice on first use.
  detail::EnsureConfigured(state);
  state.codePage = codePage;
  return Error::None;
}

ErrorOr<DbcsRanges> QueryDbcsRanges(uint16_t codePage) {
  codePage = Resolve(codePage);
  if (!IsSupportedCodePage(codePage)) return Error::InvalidParameter;
  if (codePage == kCodePage932) return DbcsRanges{0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  return DbcsRanges{};
}

size_t CharLength(std::string_view text, uint16_t codePage) {
  if (text.empty()) return 0;
  codePage = Resolve(codePage);
  // A lead byte before a NUL counts as one byte, so a terminator is never swallowed. Other trail
  // bytes are not checked; an invalid pair has length 2 and decodes to U+FFFD.
  if (codePage == kCodePage932)
    return IsLead932(static_cast<unsigned char>(text[0])) && text.size() > 1 && text[1] != '\0' ? 2 : 1;
  if (codePage == kCodePageUtf8) {
    char32_t c = 0;
    size_t n = DecodeUtf8(text, c);
    // A broken sequence still advances by one, which keeps the calling loops moving.
    return n == 0 ? 1 : n;
  }
  return 1;
}

void UpperCase(std::span<char> text, uint16_t codePage) {
  codePage = Resolve(codePage);
  for (size_t i = 0; i < text.size();) {
    std::string_view rest(text.data() + i, text.size() - i);
    size_t n = CharLength(rest, codePage);
    auto b = static_cast<unsigned char>(text[i]);
    if (codePage == kCodePage437 || codePage == kCodePage850) {
      text[i] = static_cast<char>(Table(codePage).upper[b]);
    } else if (n == 1 && b >= 'a' && b <= 'z') {
      text[i] = static_cast<char>(b - 32);
    } else if (codePage == kCodePage932 && n == 2) {
      const Table932& t = Dbcs();
      char32_t u = t.dbcs[b << 8 | static_cast<unsigned char>(text[i + 1])];
      char32_t up = UpperOf(u);
      // Written back only when the capital has a pair of its own: 0x8281 (U+FF41) becomes 0x8260
      // (U+FF21).
      if (auto it = t.reverse.find(up); up != u && it != t.reverse.end()) {
        text[i] = static_cast<char>(it->second >> 8);
        text[i + 1] = static_cast<char>(it->second & 0xFF);
      }
    } else if (codePage == kCodePageUtf8 && n > 1) {
      char32_t c = 0;
      DecodeUtf8(rest, c);
      char out[4];
      // The capital must encode to the same length. C3 A9 becomes C3 89, but U+0131, whose capital
      // is the one-byte I, stays as it is.
      if (char32_t up = UpperOf(c); up != c && EncodeUtf8(up, out) == n) std::copy(out, out + n, text.begin() + i);
    }
    i += n;
  }
}

std::string UpperCased(std::string_view text, uint16_t codePage) {
  std::string out(text);
  UpperCase(out, codePage);
  return out;
}

namespace {

// codePage is resolved already.
char32_t FirstResolved(std::string_view text, uint16_t codePage, size_t& length) {
  const auto b = static_cast<unsigned char>(text[0]);
  if (codePage == kCodePageUtf8) {
    if (b < 0x80) {  // most of any title
      length = 1;
      return b;
    }
    char32_t c = 0;
    const size_t n = DecodeUtf8(text, c);
    length = n == 0 ? 1 : n;
    return n == 0 ? kReplacement : c;
  }
  if (codePage == kCodePage932) {
    length = CharLength(text, codePage);
    const Table932& t = Dbcs();
    // A lead byte without a partner has length 1 and reads kReplacement from the single table.
    return length == 2 ? t.dbcs[b << 8 | static_cast<unsigned char>(text[1])] : t.single[b];
  }
  length = 1;
  return Table(codePage).unicode[b];
}

}  // namespace

// Empty text answers length 0, so a loop that advances by the length must stop at the end itself.
char32_t FirstToUnicode(std::string_view text, uint16_t codePage, size_t& length) {
  if (text.empty()) {
    length = 0;
    return kReplacement;
  }
  return FirstResolved(text, Resolve(codePage), length);
}

std::u32string ToUnicode(std::string_view text, uint16_t codePage) {
  codePage = Resolve(codePage);
  std::u32string out;
  // Each step consumes at least one byte, so the byte count is an upper bound for the characters.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    out.push_back(FirstResolved(text.substr(i), codePage, n));
    i += n;
  }
  return out;
}

std::string FromUnicode(char32_t c, uint16_t codePage) {
  codePage = Resolve(codePage);
  // NUL, surrogates and values above 0x10FFFF have no encoding here and give an empty string.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  if (codePage == kCodePageUtf8) {
    char out[4];
    return std::string(out, EncodeUtf8(c, out));
  }
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (codePage == kCodePage932) {
    const Table932& t = Dbcs();
    // Single bytes are tried before pairs, which gives half-width katakana their one-byte form:
    // U+FF71 is 0xB1. U+3042 goes on to the reverse map and gives 0x82 0xA0.
    for (int b = 0x80; b < 256; ++b)
      if (t.single[b] == c) return std::string(1, static_cast<char>(b));
    auto it = t.reverse.find(c);
    if (it == t.reverse.end()) return {};
    return {static_cast<char>(it->second >> 8), static_cast<char>(it->second & 0xFF)};
  }
  const SingleByteTable& t = Table(codePage);
  for (int b = 0x80; b < 256; ++b)
    if (t.unicode[b] == c) return std::string(1, static_cast<char>(b));
  return {};
}

namespace {

// The territory is the two-letter part of a locale name, in capitals to match the comparison
// below.
struct Country {
  const char* territory;
  CountryInfo info;
};

// Country code, code page (filled in), date format, thousands, decimal, date and time separators, clock.
const Country kCountries[] = {
    {"US", {1, 0, 0, ',', '.', '/', ':', 0}},   {"GB", {44, 0, 1, ',', '.', '/', ':', 1}},
    {"DE", {49, 0, 1, '.', ',', '.', ':', 1}},  {"FR", {33, 0, 1, ' ', ',', '/', ':', 1}},
    {"IT", {39, 0, 1, '.', ',', '/', '.', 1}},  {"ES", {34, 0, 1, '.', ',', '/', ':', 1}},
    {"NL", {31, 0, 1, '.', ',', '-', ':', 1}},  {"SE", {46, 0, 2, ' ', ',', '-', '.', 1}},
    {"CH", {41, 0, 1, '\'', '.', '.', ':', 1}}, {"AT", {43, 0, 1, '.', ',', '.', ':', 1}},
    {"JP", {81, 0, 2, ',', '.', '/', ':', 1}},
};

}  // namespace

ErrorOr<CountryInfo> QueryCountryInfo(uint16_t country) {
  const Country* found = nullptr;
  if (country == 0) {
    std::string name = detail::LocaleName();
    size_t under = name.find('_');
    // "de_DE.UTF-8" yields "DE" and so country 49. A name without an underscore, such as "C",
    // counts as US.
    std::string territory = under == std::string::npos ? "US" : detail::UpperAscii(name.substr(under + 1, 2));
    for (const Country& c : kCountries)
      if (territory == c.territory) found = &c;
    // An unlisted territory falls back to the first entry, so US must stay first. An unknown
    // explicit number is refused instead.
    if (!found) found = &kCountries[0];
  } else {
    for (const Country& c : kCountries)
      if (c.info.country == country) found = &c;
  }
  if (!found) return Error::InvalidParameter;
  CountryInfo info = found->info;
  // The table holds 0 here; the answer carries the active code page, whichever country was asked
  // for.
  info.codePage = QueryCodePage();
  return info;
}

}  // namespace kernel
