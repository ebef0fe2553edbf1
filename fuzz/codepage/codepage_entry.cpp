// Text in the active code page as it comes from file names, titles and the profile: stepping over
// its characters, upper-casing it, converting it for drawing and back (the way typed characters
// come in), cutting it to a bound as titles and fields are cut, and editing names with wildcard
// patterns. The first byte picks the code page, the second the longest name allowed (and the
// bound of the cuts), the third where the source name ends and the pattern begins.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <cstring>

#include "fuzz_entries.h"
#include "kernel/kernel.h"
#include "text/dbcs.h"

namespace fuzz {
namespace {

constexpr uint16_t kCodePages[] = {kernel::kCodePage437, kernel::kCodePage850, kernel::kCodePage932,
                                   kernel::kCodePageUtf8};

// Where each character begins.
std::vector<size_t> Starts(std::string_view text) {
  std::vector<size_t> out;
  for (size_t i = 0; i < text.size();) {
    out.push_back(i);
    const size_t n = kernel::CharLength(text.substr(i));
    Require(n >= 1 && n <= text.size() - i && n <= 4, "a character is 1 to 4 bytes of the text");
    i += n;
  }
  return out;
}

void CheckText(std::string_view text) {
  const std::vector<size_t> starts = Starts(text);
  const std::string upper = kernel::UpperCased(text);
  Require(upper.size() == text.size(), "upper-casing keeps the length");
  Require(Starts(upper) == starts, "upper-casing keeps the characters where they were");
  Require(kernel::UpperCased(upper) == upper, "upper-cased text stays as it is");
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    if (end - starts[i] == 1 && text[starts[i]] >= 'a' && text[starts[i]] <= 'z')
      Require(upper[starts[i]] == text[starts[i]] - 32, "a small ASCII letter becomes its capital");
  }
  const std::u32string unicode = kernel::ToUnicode(text);
  Require(unicode.size() == starts.size(), "each character becomes one Unicode character");
  // The way in: a character the code page has comes back as bytes that form that one character.
  for (char32_t c : unicode) {
    if (c == 0xFFFD) continue;
    const std::string bytes = kernel::FromUnicode(c);
    if (bytes.empty()) continue;  // NUL, and what the code page has only under a byte below 0x80
    Require(bytes.size() <= 4 && kernel::CharLength(bytes) == bytes.size(), "a converted character is one character");
    Require(kernel::ToUnicode(bytes) == std::u32string(1, c), "a character converts back to itself");
  }
}

// Every cut ends at a character boundary, at most at the bound, and takes whole characters
// as long as they fit.
void CheckCuts(std::string_view text, size_t bound) {
  const std::string_view terminated = text.substr(0, text.find('\0'));  // what a C string of it holds
  pallaster::DbcsInfo info;
  pallaster::initDbcs(info, kernel::QueryCodePage(), 0);
  const size_t cut = pallaster::cutAtChar(info, terminated, bound);
  Require(cut <= bound && cut <= terminated.size(), "a cut fits");
  std::vector<size_t> boundaries = Starts(terminated);
  boundaries.push_back(terminated.size());
  Require(std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end(), "a cut ends between characters");
  const auto next = std::upper_bound(boundaries.begin(), boundaries.end(), cut);
  Require(next == boundaries.end() || *next > bound, "a cut takes every character that fits");
  std::vector<char> area(bound + 1, 'x');
  pallaster::copyBounded(info, area.data(), area.size(), text);
  Require(std::memcmp(area.data(), terminated.data(), cut) == 0 && area[cut] == '\0', "a bounded copy is the cut");
}

void CheckEdit(std::string_view source, std::string_view pattern, size_t most) {
  const auto result = kernel::EditName(source, pattern, most);
  if (result) {
    Require(!result->empty() && result->size() <= most, "an edited name is not empty and fits");
  } else {
    const kernel::Error e = result.Failure();
    Require(e == kernel::Error::InvalidName || e == kernel::Error::BufferOverflow, "a refusal is one the header names");
  }
  if (!source.empty() && source.size() <= most)
    if (const auto whole = kernel::EditName(source, "*", most)) Require(*whole == source, "the pattern * keeps the name");
}

}  // namespace

bool CodePage(std::span<const uint8_t> data) {
  if (data.size() < 3) return false;
  const uint16_t codePage = kCodePages[data[0] % std::size(kCodePages)];
  Require(kernel::SetCodePage(codePage) == kernel::Error::None, "each listed code page can be chosen");
  const size_t most = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data.data()) + 3, data.size() - 3);
  const size_t split = data[2] % (rest.size() + 1);
  CheckText(rest);
  CheckCuts(rest, most);
  CheckEdit(rest.substr(0, split), rest.substr(split), most);
  return true;
}

}  // namespace fuzz
