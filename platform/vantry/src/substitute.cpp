// Substitution of "%0" to "%9" in message texts by the texts a window answers.
#include <cstring>

#include "gpi/text.h"
#include "vantry/dialog.h"

namespace vantry {

namespace {

// Appends as much of `part` as the room allows, never splitting a character; false when cut.
bool AppendBounded(std::string& out, std::string_view part, size_t room) {
  const size_t take = out.size() >= room ? 0 : gpi::CutAtChar(part, room - out.size());
  out.append(part.substr(0, take));
  return take == part.size();
}

}  // namespace

Substituted SubstituteString(Hwnd answerer, std::string_view text, size_t maxBytes) {
  Substituted result;
  const size_t room = maxBytes ? maxBytes - 1 : 0;  // the caller's buffer keeps its terminator
  size_t pos = 0;
  while (pos < text.size() && !result.cut) {
    const size_t mark = text.find('%', pos);
    const size_t plainEnd = mark == std::string_view::npos ? text.size() : mark;
    if (!AppendBounded(result.text, text.substr(pos, plainEnd - pos), room)) {
      result.cut = true;
      break;
    }
    if (mark == std::string_view::npos) break;
    const bool isInsert = mark + 1 < text.size() && text[mark + 1] >= '0' && text[mark + 1] <= '9';
    std::string_view replacement = text.substr(mark, isInsert ? 2 : 1);  // unanswered inserts stay
    if (isInsert && answerer) {
      const auto* answer =
          reinterpret_cast<const char*>(SendMsg(answerer, VM_SUBSTITUTESTRING, static_cast<MParam>(text[mark + 1] - '0')));
      if (answer) replacement = std::string_view(answer, std::strlen(answer));
    }
    if (!AppendBounded(result.text, replacement, room)) result.cut = true;
    pos = mark + (isInsert ? 2 : 1);
  }
  return result;
}

}  // namespace vantry
