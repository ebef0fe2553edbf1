/*
 * Prints program groups and single programs to a stream, as text or as one line of JSON. In the
 * text form titles, paths and other texts pass through Escaped; in the JSON form the objects come
 * from json_io and PutJson writes them. Each printing function deals with JSON first and returns,
 * so the two forms never mix.
 */
#include "listing.h"

#include <ostream>

#include "json_io.h"
#include "terminal_text.h"

namespace programs_tool {

using namespace programs;

namespace {

// One line of JSON: non-ASCII escaped, so the terminal gets nothing but printable ASCII.
void PutJson(std::ostream& out, const nlohmann::ordered_json& j) { out << j.dump(-1, ' ', true) << "\n"; }

}  // namespace

// A comma goes in only once out holds a name: protected and startup give "protected,startup".
std::string FlagText(uint8_t flags) {
  std::string out;
  auto add = [&](uint8_t bit, const char* name) {
    if (flags & bit) out += std::string(out.empty() ? "" : ",") + name;
  };
  add(kFlagProtected, "protected");
  add(kFlagHidden, "hidden");
  add(kFlagOpenAtStartup, "startup");
  add(kFlagRunOnOpen, "run-on-open");
  return out.empty() ? "-" : out;
}

void PrintGroups(std::ostream& out, const std::vector<GroupContent>& groups, bool json) {
  if (json) {
    // Made an array up front, so that an empty list prints as [] and not as null.
    auto list = nlohmann::ordered_json::array();
    for (const auto& g : groups)
      list.push_back({{"title", TextJson(g.title)}, {"flags", g.flags}, {"programs", g.programs.size()}});
    PutJson(out, list);
    return;
  }
  for (const auto& g : groups) out << Escaped(g.title) << "\t" << FlagText(g.flags) << "\t" << g.programs.size() << "\n";
}

void PrintPrograms(std::ostream& out, const std::vector<const GroupContent*>& groups, bool json) {
  if (json) {
    auto list = nlohmann::ordered_json::array();
    for (const GroupContent* g : groups) list.push_back(GroupJson(*g));
    PutJson(out, list);
    return;
  }
  for (const GroupContent* g : groups) {
    out << Escaped(g->title) << "\n";
    for (const auto& p : g->programs) {
      out << "  " << Escaped(p.title.value_or("")) << "\t" << Escaped(p.executable.value_or("")) << "\t"
          << Escaped(p.parameters.value_or("")) << "\n";
    }
  }
}

void PrintProgram(std::ostream& out, const ProgramDefinition& d, bool json) {
  if (json) {
    PutJson(out, ProgramJson(d));
    return;
  }
  // An absent field gets no line, while an empty one shows its name with nothing after it.
  auto line = [&](const char* name, const std::optional<std::string>& v) {
    if (v) out << "  " << name << ": " << Escaped(*v) << "\n";
  };
  // Without int() the stream would print the type as a character.
  out << Escaped(d.title.value_or("")) << "\n  type: " << int(d.type) << "\n  flags: " << FlagText(d.flags) << "\n";
  line("executable", d.executable);
  line("parameters", d.parameters);
  line("directory", d.directory);
  line("icon", d.icon);
  line("environment", d.environment);
}

}  // namespace programs_tool
