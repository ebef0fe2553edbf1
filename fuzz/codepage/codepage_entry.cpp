// Text in the active code page as it comes from file names, titles and the profile: stepping over
// its characters, upper-casing it, converting it for drawing and editing names with wildcard
// patterns. The first byte picks the code page, the second the longest name allowed, the third
// where the source name ends and the pattern begins.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "kernel/kernel.h"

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
  Require(kernel::ToUnicode(text).size() == starts.size(), "each character becomes one Unicode character");
}

void CheckEdit(std::string_view source, std::string_view pattern, size_t most) {
  std::string result = "unchanged";
  const kernel::Error e = kernel::EditName(source, pattern, most, result);
  if (e == kernel::Error::None) {
    Require(!result.empty() && result.size() <= most, "an edited name is not empty and fits");
  } else {
    Require(e == kernel::Error::InvalidName || e == kernel::Error::BufferOverflow, "a refusal is one the header names");
    Require(result == "unchanged", "a refused edit leaves the result alone");
  }
  std::string whole;
  if (!source.empty() && source.size() <= most && kernel::EditName(source, "*", most, whole) == kernel::Error::None)
    Require(whole == source, "the pattern * keeps the name");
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
  CheckEdit(rest.substr(0, split), rest.substr(split), most);
  return true;
}

}  // namespace fuzz
