// Reading a start request's texts and records: the parameters become arguments (the rules are in
// session.h and docs/sessions.md), the initial-position record becomes its fields.
#include "base/little_endian.h"
#include "session/session.h"

namespace session {

std::vector<std::string> SplitParameters(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    char c = parameters[i];
    if (quoted) {
      if (c != '"') {
        current += c;
      } else if (i + 1 < parameters.size() && parameters[i + 1] == '"') {
        current += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ' ' || c == '\t') {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == '"') quoted = true;
      else current += c;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

Position PositionFromBytes(std::span<const uint8_t> record) {
  auto field = [&](size_t offset) -> uint16_t {
    return le::ReadU16(record, offset).value_or(0);
  };
  auto s16 = [&](size_t offset) { return static_cast<int16_t>(field(offset)); };
  return {field(0), s16(2), s16(4), s16(6), s16(8), s16(18), s16(20)};
}

}  // namespace session
