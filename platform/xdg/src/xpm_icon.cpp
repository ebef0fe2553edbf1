// XPM 3 icons, the format of many older icons in the pixmaps folders, read here rather than with
// libXpm: the format is a few C strings, and the library loses memory and makes room for the sizes
// a damaged file claims. Every size is checked against the limits and against the length of the
// text before anything is made for it.
#include <strings.h>

#include <charconv>
#include <unordered_map>

#include "x_colors.h"
#include "xdg/xdg.h"

namespace xdg {

namespace {

// More colours than any icon needs, few enough that the table stays small.
constexpr uint32_t kMaxColors = 1u << 16;
// Pel characters are packed into a 64-bit key.
constexpr uint32_t kMaxCharsPerPel = 8;

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The strings of the C array, in order, with the blanks, commas and comments between them.
class Strings {
 public:
  explicit Strings(std::string_view text) : text_(text) {}

  // The "/* XPM */" comment, then the declaration up to the array's opening brace.
  bool Begin(std::string* error) {
    SkipBlanks();
    if (!Rest().starts_with("/*")) return Fail(error, "not an XPM file: it does not begin with /* XPM */");
    const size_t close = text_.find("*/", at_ + 2);
    if (close == std::string_view::npos) return Fail(error, "not an XPM file: its first comment is not closed");
    std::string_view word = text_.substr(at_ + 2, close - at_ - 2);
    while (!word.empty() && IsBlank(word.front())) word.remove_prefix(1);
    while (!word.empty() && IsBlank(word.back())) word.remove_suffix(1);
    if (word != "XPM") return Fail(error, "not an XPM 3 file: its first comment is not /* XPM */");
    at_ = close + 2;
    while (at_ < text_.size()) {
      if (Rest().starts_with("/*")) {
        if (!SkipComment(error)) return false;
      } else if (text_[at_] == '{') {
        ++at_;
        return true;
      } else if (text_[at_] == '"') {
        return Fail(error, "a string comes before the array's {");
      } else {
        ++at_;
      }
    }
    return Fail(error, "the array's { is missing");
  }

  // The next string; false with the reason when the array or the text ends first, or something
  // other than blanks, commas and comments stands before it.
  bool Next(std::string_view what, std::string_view& out, std::string* error) {
    while (true) {
      SkipBlanks();
      if (at_ >= text_.size() || text_[at_] == '}')
        return Fail(error, "the file ends before " + std::string(what));
      if (text_[at_] == ',') {
        ++at_;
      } else if (Rest().starts_with("/*")) {
        if (!SkipComment(error)) return false;
      } else if (text_[at_] == '"') {
        break;
      } else {
        return Fail(error, "unexpected text before " + std::string(what));
      }
    }
    const size_t open = at_ + 1;
    size_t close = open;
    while (close < text_.size() && text_[close] != '"' && text_[close] != '\n') ++close;
    if (close >= text_.size() || text_[close] != '"') return Fail(error, std::string(what) + " is not closed");
    out = text_.substr(open, close - open);
    at_ = close + 1;
    return true;
  }

 private:
  std::string_view Rest() const { return text_.substr(at_); }
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  bool SkipComment(std::string* error) {
    const size_t close = text_.find("*/", at_ + 2);
    if (close == std::string_view::npos) return Fail(error, "a comment is not closed");
    at_ = close + 2;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// The blank-separated words of a string.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    if (at >= s.size()) return words;
    const size_t start = at;
    while (at < s.size() && s[at] != ' ' && s[at] != '\t') ++at;
    words.push_back(s.substr(start, at - start));
  }
}

bool Number(std::string_view word, uint32_t& n) {
  if (word.empty() || word.size() > 10) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  return ec == std::errc() && end == word.data() + word.size();
}

struct Values {
  uint32_t width = 0, height = 0, colors = 0, charsPerPel = 0;
  bool hasHotspot = false;
  uint32_t hotX = 0, hotY = 0;
};

// "width height colours chars-per-pel [x-hot y-hot] [XPMEXT]", each within its limit.
bool ReadValues(std::string_view s, Values& v, std::string* error) {
  std::vector<std::string_view> words = Words(s);
  if (!words.empty() && words.back() == "XPMEXT") words.pop_back();  // extensions follow the pels
  if (words.size() != 4 && words.size() != 6)
    return Fail(error, "the values string \"" + std::string(s.substr(0, 80)) +
                           "\" is not width, height, colours and characters a pel (and a hot spot)");
  uint32_t* fields[] = {&v.width, &v.height, &v.colors, &v.charsPerPel, &v.hotX, &v.hotY};
  for (size_t i = 0; i < words.size(); ++i)
    if (!Number(words[i], *fields[i]))
      return Fail(error, "the values string holds \"" + std::string(words[i].substr(0, 20)) + "\", not a number");
  v.hasHotspot = words.size() == 6;
  if (v.width < 1 || v.width > kMaxXpmSide || v.height < 1 || v.height > kMaxXpmSide)
    return Fail(error, "the image is " + std::to_string(v.width) + " x " + std::to_string(v.height) +
                           " pels; an XPM icon is 1 to " + std::to_string(kMaxXpmSide) + " pels a side");
  if (v.colors < 1 || v.colors > kMaxColors)
    return Fail(error, std::to_string(v.colors) + " colours; an XPM icon has 1 to " + std::to_string(kMaxColors));
  if (v.charsPerPel < 1 || v.charsPerPel > kMaxCharsPerPel)
    return Fail(error, std::to_string(v.charsPerPel) + " characters a pel; an XPM icon has 1 to " +
                           std::to_string(kMaxCharsPerPel));
  if (v.hasHotspot && (v.hotX >= v.width || v.hotY >= v.height))
    return Fail(error, "the hot spot " + std::to_string(v.hotX) + "," + std::to_string(v.hotY) +
                           " lies outside the image");
  return true;
}

uint64_t PelKey(std::string_view chars) {
  uint64_t key = 0;
  for (char c : chars) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

// Shown in messages: the characters of a pel as they stand in the file.
std::string Quoted(std::string_view chars) { return "\"" + std::string(chars) + "\""; }

// One colour line: the pel's characters, then keys (c colour, g grey, g4 four-level grey, m
// monochrome, s symbolic name) each followed by a value of one or more words. The colour is the
// first of c, g, g4, m whose value reads: "None" or "transparent", "#" and digits, or a name.
bool ReadColor(std::string_view line, uint32_t charsPerPel, uint32_t& argb, std::string* error) {
  const std::string_view chars = line.substr(0, charsPerPel);
  constexpr std::string_view kKeys[] = {"c", "g", "g4", "m", "s"};
  std::string values[std::size(kKeys)];
  bool given[std::size(kKeys)] = {};
  int key = -1;
  for (std::string_view word : Words(line.substr(charsPerPel))) {
    int k = 0;
    while (k < static_cast<int>(std::size(kKeys)) && kKeys[k] != word) ++k;
    if (k < static_cast<int>(std::size(kKeys))) {
      if (key >= 0 && values[key].empty())
        return Fail(error, "the colour line of " + Quoted(chars) + " gives key " + std::string(kKeys[key]) +
                               " no value");
      if (given[k])
        return Fail(error, "the colour line of " + Quoted(chars) + " gives key " + std::string(word) + " twice");
      given[k] = true;
      key = k;
    } else if (key < 0) {
      return Fail(error, "the colour line of " + Quoted(chars) + " begins with \"" +
                             std::string(word.substr(0, 20)) + "\", not a key");
    } else {
      if (!values[key].empty()) values[key] += ' ';
      values[key] += word;
    }
  }
  if (key < 0) return Fail(error, "the colour line of " + Quoted(chars) + " gives no colour");
  if (values[key].empty())
    return Fail(error, "the colour line of " + Quoted(chars) + " gives key " + std::string(kKeys[key]) + " no value");
  for (size_t k = 0; k < 4; ++k) {  // s names a colour for programs, never gives one
    if (!given[k]) continue;
    if (strcasecmp(values[k].c_str(), "none") == 0 || strcasecmp(values[k].c_str(), "transparent") == 0) {
      argb = 0;
      return true;
    }
    if (const std::optional<uint32_t> rgb = detail::ParseXColor(values[k])) {
      argb = 0xFF000000u | *rgb;
      return true;
    }
  }
  return Fail(error, "the colour of " + Quoted(chars) + " is none of the forms read (None, #rrggbb, an X colour name)");
}

// The whole file read into `image`; false with the reason at the first fault.
bool Decode(std::string_view text, XpmImage& image, std::string* error) {
  if (text.find('\0') != std::string_view::npos) return Fail(error, "not an XPM file: it holds a NUL");
  Strings strings(text);
  std::string_view s;
  Values v;
  if (!strings.Begin(error) || !strings.Next("the values string", s, error) || !ReadValues(s, v, error))
    return false;
  // Each colour line and each row needs its characters in the text: a file that claims more than
  // it holds is refused here, before a table or the image is made for it.
  const uint64_t least = static_cast<uint64_t>(v.colors) * v.charsPerPel +
                         static_cast<uint64_t>(v.width) * v.height * v.charsPerPel;
  if (least > text.size())
    return Fail(error, "the file is too short for " + std::to_string(v.colors) + " colours and " +
                           std::to_string(v.width) + " x " + std::to_string(v.height) + " pels");

  // Pels of one character are looked up in a table of 256, longer ones by their packed key.
  std::vector<int32_t> small(v.charsPerPel == 1 ? 256 : 0, -1);
  std::unordered_map<uint64_t, uint32_t> large;
  std::vector<uint32_t> palette(v.colors);
  for (uint32_t i = 0; i < v.colors; ++i) {
    const std::string what = "colour line " + std::to_string(i + 1);
    if (!strings.Next(what, s, error)) return false;
    if (s.size() < v.charsPerPel) return Fail(error, what + " is shorter than a pel's characters");
    if (!ReadColor(s, v.charsPerPel, palette[i], error)) return false;
    const std::string_view chars = s.substr(0, v.charsPerPel);
    const bool fresh = v.charsPerPel == 1 ? small[static_cast<unsigned char>(chars[0])] < 0
                                          : large.emplace(PelKey(chars), i).second;
    if (!fresh) return Fail(error, "two colour lines are for the pel " + Quoted(chars));
    if (v.charsPerPel == 1) small[static_cast<unsigned char>(chars[0])] = static_cast<int32_t>(i);
  }

  image.width = static_cast<int32_t>(v.width);
  image.height = static_cast<int32_t>(v.height);
  image.hasHotspot = v.hasHotspot;
  image.hotX = static_cast<int32_t>(v.hotX);
  image.hotY = static_cast<int32_t>(v.hotY);
  image.argb.assign(static_cast<size_t>(v.width) * v.height, 0);
  const size_t rowChars = static_cast<size_t>(v.width) * v.charsPerPel;
  for (uint32_t y = 0; y < v.height; ++y) {
    const std::string what = "row " + std::to_string(y + 1);
    if (!strings.Next(what, s, error)) return false;
    if (s.size() != rowChars)
      return Fail(error, what + " has " + std::to_string(s.size()) + " characters, not " + std::to_string(rowChars));
    uint32_t* out = image.argb.data() + static_cast<size_t>(y) * v.width;
    for (uint32_t x = 0; x < v.width; ++x) {
      const std::string_view chars = s.substr(static_cast<size_t>(x) * v.charsPerPel, v.charsPerPel);
      int64_t index = -1;
      if (v.charsPerPel == 1) {
        index = small[static_cast<unsigned char>(chars[0])];
      } else if (const auto it = large.find(PelKey(chars)); it != large.end()) {
        index = it->second;
      }
      if (index < 0) return Fail(error, "the pel " + Quoted(chars) + " in " + what + " has no colour line");
      out[x] = palette[static_cast<size_t>(index)];
    }
  }
  // What follows the rows (extensions, the array's end) does not change the image.
  return true;
}

}  // namespace

std::optional<XpmImage> DecodeXpm(std::span<const uint8_t> data, std::string* error) {
  if (data.size() > kMaxXpmBytes) {
    Fail(error, "the file is larger than " + std::to_string(kMaxXpmBytes >> 20) + " MiB");
    return std::nullopt;
  }
  XpmImage image;
  if (!Decode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), image, error))
    return std::nullopt;
  return image;
}

}  // namespace xdg
