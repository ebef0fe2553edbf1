// Wildcard name editing: a source name reshaped by a pattern such as "*.BAK" or "A?C*".
#include "kernel/kernel.h"

namespace kernel {
namespace {

// Edits one part (a name or an extension, or a whole name when the pattern has no period).
std::string EditPart(std::string_view source, std::string_view pattern) {
  std::string out;
  size_t at = 0;
  for (size_t p = 0; p < pattern.size();) {
    size_t patternChar = CharLength(pattern.substr(p));
    size_t sourceChar = at < source.size() ? CharLength(source.substr(at)) : 0;
    if (pattern[p] == '?') {
      out.append(source.substr(at, sourceChar));
      at += sourceChar;
    } else if (pattern[p] == '*') {
      out.append(source.substr(at));
      at = source.size();
    } else {
      out.append(pattern.substr(p, patternChar));
      at += sourceChar;
    }
    p += patternChar;
  }
  return out;
}

// The position of the last period of a text, stepping by characters; npos when there is none.
size_t LastPeriod(std::string_view text) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharLength(text.substr(i)))
    if (text[i] == '.') last = i;
  return last;
}

size_t FirstPeriod(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += CharLength(text.substr(i)))
    if (text[i] == '.') return i;
  return std::string_view::npos;
}

}  // namespace

ErrorOr<std::string> EditName(std::string_view source, std::string_view pattern, size_t maxLength) {
  if (pattern.empty()) return Error::InvalidName;
  for (size_t i = 0; i < pattern.size(); i += CharLength(pattern.substr(i))) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '"' || c == '<' || c == '>' || c == '|')
      return Error::InvalidName;
  }
  std::string edited;
  size_t patternDot = FirstPeriod(pattern);
  if (patternDot == std::string_view::npos) {
    edited = EditPart(source, pattern);
  } else {
    size_t sourceDot = LastPeriod(source);
    std::string_view name = source.substr(0, sourceDot);
    std::string_view extension = sourceDot == std::string_view::npos ? "" : source.substr(sourceDot + 1);
    edited = EditPart(name, pattern.substr(0, patternDot));
    std::string ext = EditPart(extension, pattern.substr(patternDot + 1));
    if (!ext.empty()) edited += '.' + ext;
  }
  if (edited.empty()) return Error::InvalidName;
  if (edited.size() > maxLength) return Error::BufferOverflow;
  return edited;
}

}  // namespace kernel
