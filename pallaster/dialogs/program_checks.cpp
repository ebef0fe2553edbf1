/*
 * Judges a title or a path without showing anything: the checks return message numbers and the
 * caller decides how to present them, with ProgramCheckText supplying the wording where there is
 * no message box.
 */
#include "dialogs/program_checks.h"

#include <cstring>

#include "dialogs/program_types.h"
#include "kernel/kernel.h"
#include "resources/resources.h"

namespace pallaster {

uint16_t CheckProgramTitle(const DbcsInfo& info, const char* title) {
  std::string copy(title ? title : "");
  if (copy.empty() || isBlank(info, copy.data())) return 216;
  if (findChar(info, copy.c_str(), '\\')) return 213;
  return 0;
}

PathCheck CheckProgramPath(const DbcsInfo& info, std::string_view path) {
  PathCheck c;
  std::string text(path);
  trim(info, text.data());
  // trim shortens the text in place, so the string's length is set again from the terminator.
  text.resize(std::strlen(text.c_str()));
  if (text.empty()) {
    c.message = 241;
    return c;
  }
  c.type = PreferredType(PathKind(info, text.c_str()));
  if (text == "*") {
    c.shell = true;
    return c;
  }
  if (const auto kind = kernel::QueryExecutableType(text); kind && (*kind & kernel::kExeDll)) c.message = 239;
  c.executable = std::move(text);
  return c;
}

std::string ProgramCheckText(uint16_t id, std::string_view insert) {
  for (const StringResource& s : StringTable()) {
    if (s.id != id) continue;
    std::string out(s.text);
    // The search resumes behind the inserted text, so a "%0" within insert itself is not replaced
    // again.
    for (size_t at = out.find("%0"); at != std::string::npos; at = out.find("%0", at + insert.size()))
      out.replace(at, 2, insert);
    return out;
  }
  return {};
}

}  // namespace pallaster
