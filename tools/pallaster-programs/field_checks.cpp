/*
 * Checks a program definition's fields and answers the first problem as a message, or nullopt when
 * none is found. ProgramProblem tests the title, then runs the text fields through one table of
 * limits, then looks at the type and last at the environment's entries.
 */
#include "field_checks.h"

#include "terminal_text.h"

namespace programs_tool {

namespace {

using programs::ProgramDefinition;

struct TextField {
  const char* name;
  // A pointer to member, so one loop can read whichever field the row names.
  std::optional<std::string> ProgramDefinition::*member;
  size_t limit;
};

constexpr TextField kFields[] = {
    {"title", &ProgramDefinition::title, programs::kMaxTitle},
    {"executable", &ProgramDefinition::executable, programs::kMaxText},
    {"parameters", &ProgramDefinition::parameters, programs::kMaxText},
    {"directory", &ProgramDefinition::directory, programs::kMaxText},
    {"icon", &ProgramDefinition::icon, programs::kMaxText},
    {"environment", &ProgramDefinition::environment, programs::kMaxText},
};

}  // namespace

std::optional<std::string> EnvironmentProblem(std::string_view environment) {
  while (!environment.empty()) {
    const size_t end = environment.find_first_of("\n\r");
    const std::string_view entry = environment.substr(0, end);
    // npos is tested first because npos + 1 wraps to 0, which would remove nothing and loop
    // forever.
    environment.remove_prefix(end == std::string_view::npos ? environment.size() : end + 1);
    // Blank lines pass, which also covers CRLF: "A=1\r\nB=2" splits into "A=1", "" and "B=2".
    if (entry.empty()) continue;
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos)
      return "environment entry " + Quoted(entry) + " has no \"=\"; each entry is NAME=VALUE, one a line";
    if (eq == 0) return "environment entry " + Quoted(entry) + " has no name before \"=\"";
  }
  return std::nullopt;
}

std::optional<std::string> ProgramProblem(const ProgramDefinition& def) {
  if (!def.title || def.title->empty()) return "the title is empty";
  for (const TextField& f : kFields) {
    const std::optional<std::string>& text = def.*f.member;
    // An unset field is accepted; only the title must be present.
    if (!text) continue;
    if (text->size() > f.limit)
      return std::string(f.name) + " is " + std::to_string(text->size()) + " bytes long; at most " +
             std::to_string(f.limit) + " bytes are allowed";
    if (text->find('\0') != std::string::npos) return std::string(f.name) + " holds a NUL byte";
  }
  // 6 needs its own test, since the upper bound alone would let it through.
  if (def.type == programs::kTypeGroup || def.type == 6 || def.type > programs::kTypeDosWindowed)
    return "type " + std::to_string(def.type) + " is not a program type (0 to 4 or 7)";
  if (def.environment) return EnvironmentProblem(*def.environment);
  return std::nullopt;
}

}  // namespace programs_tool
