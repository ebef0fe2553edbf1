/*
 * Turns program groups into an ordered JSON document and back. Writing goes from ToJson through
 * GroupJson and ProgramJson down to Text and Position; reading in FromJson walks the same tree and
 * hands its helpers a path such as "groups[0].programs[2]", so that a failure can name its place.
 * The two directions share one table of text fields, so a field is written and read under the same
 * name.
 */
#include "json_io.h"

#include "field_checks.h"
#include "terminal_text.h"

#include <set>
#include <stdexcept>

namespace programs_tool {

using nlohmann::ordered_json;
using programs::GroupContent;
using programs::ProgramDefinition;

namespace {

// Decodes one sequence per round and stops at the first that is not UTF-8. Text needs the answer
// because dump() throws on a string that is not UTF-8. An empty text is valid.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte promises; 4 marks a byte that cannot lead,
    // such as 0x80.
    size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    // A sequence cut off by the end fails here: E2 82 alone gives 0 + 2 >= 2. With more at 0 the
    // second test cannot hold.
    if (more == 4 || i + more >= s.size()) return false;
    // The mask keeps the lead byte's payload bits. For E2 82 AC it is 0x0F, so cp goes 2, 0x82,
    // 0x20AC.
    uint32_t cp = more == 0 ? c : c & (0x3Fu >> more);
    for (size_t k = 1; k <= more; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

ordered_json Text(const std::string& s) {
  if (ValidUtf8(s)) return s;
  return ordered_json{{"hex", Hex(s)}};
}

// Lets the reading helpers give up at any depth without an error return; FromJson catches it.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads two digits a byte, high half first: "4a" gives 4 * 16 + 10 = 74. The length is checked
// before the loop because the loop reads hex[i + 1].
std::string FromHex(const std::string& hex, const std::string& where) {
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw BadInput(where + ": not a hex digit");
  };
  if (hex.size() % 2) throw BadInput(where + ": odd number of hex digits");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return out;
}

std::string ReadText(const ordered_json& v, const std::string& where) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && v.size() == 1 && v.contains("hex") && v["hex"].is_string()) {
    std::string s = FromHex(v["hex"].get<std::string>(), where);
    if (s.find('\0') != std::string::npos) throw BadInput(where + ": a text cannot hold a NUL");
    return s;
  }
  throw BadInput(where + ": expected a text");
}

// Both bounds are allowed values; 3.0 is refused because the library holds it as a floating-point
// number. Callers pass the range of the type they cast the result to.
int64_t ReadInt(const ordered_json& v, const std::string& where, int64_t lo, int64_t hi) {
  if (!v.is_number_integer()) throw BadInput(where + ": expected a whole number");
  auto n = v.get<int64_t>();
  if (n < lo || n > hi) {
    throw BadInput(where + ": " + std::to_string(n) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return n;
}

// Run this before looking members up: it also proves that obj is an object. It does not ask for
// missing members; callers do that with contains(), which must come before [] on a const object.
void OnlyMembers(const ordered_json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!obj.is_object()) throw BadInput(where + ": expected an object");
  std::set<std::string> ok(allowed.begin(), allowed.end());
  for (const auto& [key, value] : obj.items()) {
    if (!ok.contains(key)) throw BadInput(where + ": unknown member \"" + key + "\"");
  }
}

// The two arrays run in step: entry i of one names the member at entry i of the other. A new text
// field needs a place in both and in FromJson's list of allowed members.
constexpr const char* kTextNames[] = {"executable", "parameters", "directory", "icon", "environment"};
std::optional<std::string> ProgramDefinition::*const kTextMembers[] = {
    &ProgramDefinition::executable, &ProgramDefinition::parameters, &ProgramDefinition::directory,
    &ProgramDefinition::icon, &ProgramDefinition::environment};

ordered_json Position(const profile::WindowPos& p) {
  ordered_json j{{"flags", p.flags}, {"height", p.cy}, {"width", p.cx}, {"y", p.y},
                 {"x", p.x},         {"iconX", p.xIcon}, {"iconY", p.yIcon}};
  bool unusedSet = false;
  for (uint8_t b : p.unused) unusedSet |= b != 0;
  if (unusedSet) {
    j["unused"] = Hex(std::string_view(reinterpret_cast<const char*>(p.unused), 8));
  }
  return j;
}

// A number left out is read as 0.
profile::WindowPos ReadPosition(const ordered_json& j, const std::string& where) {
  OnlyMembers(j, {"flags", "height", "width", "y", "x", "iconX", "iconY", "unused"}, where);
  profile::WindowPos p;
  auto field = [&](const char* name, int64_t lo, int64_t hi) -> int64_t {
    return j.contains(name) ? ReadInt(j[name], where + "." + name, lo, hi) : 0;
  };
  p.flags = static_cast<uint16_t>(field("flags", 0, 0xFFFF));
  p.cy = static_cast<int16_t>(field("height", -32768, 32767));
  p.cx = static_cast<int16_t>(field("width", -32768, 32767));
  p.y = static_cast<int16_t>(field("y", -32768, 32767));
  p.x = static_cast<int16_t>(field("x", -32768, 32767));
  p.xIcon = static_cast<int16_t>(field("iconX", -32768, 32767));
  p.yIcon = static_cast<int16_t>(field("iconY", -32768, 32767));
  if (j.contains("unused")) {
    if (!j["unused"].is_string()) throw BadInput(where + ".unused: expected hex digits");
    std::string bytes = FromHex(j["unused"].get<std::string>(), where + ".unused");
    // std::copy writes as many bytes as the text gave, so the count must be settled first: 16
    // digits.
    if (bytes.size() != 8) throw BadInput(where + ".unused: expected 8 bytes");
    std::copy(bytes.begin(), bytes.end(), p.unused);
  }
  return p;
}

}  // namespace

// FromJson insists on a title, so an absent one is written as an empty text and comes back as
// that.
ordered_json ProgramJson(const ProgramDefinition& p) {
  ordered_json jp;
  jp["title"] = Text(p.title.value_or(""));
  jp["type"] = p.type;
  jp["flags"] = p.flags;
  for (size_t i = 0; i < std::size(kTextNames); ++i) {
    if (const auto& t = p.*kTextMembers[i]) jp[kTextNames[i]] = Text(*t);
  }
  jp["position"] = Position(p.position);
  return jp;
}

ordered_json GroupJson(const GroupContent& g) {
  ordered_json jg;
  jg["title"] = Text(g.title);
  jg["flags"] = g.flags;
  jg["programs"] = ordered_json::array();
  for (const auto& p : g.programs) jg["programs"].push_back(ProgramJson(p));
  return jg;
}

ordered_json ToJson(const std::vector<GroupContent>& groups) {
  ordered_json out;
  out["format"] = "pallaster-programs";
  out["version"] = 1;
  out["groups"] = ordered_json::array();
  for (const auto& g : groups) out["groups"].push_back(GroupJson(g));
  return out;
}

ordered_json TextJson(const std::string& text) { return Text(text); }

// Stops at the first problem and hands back groups only when the whole document has passed, so a
// caller never holds half a list. In a group or a program only the title must be there; other
// members left out keep their defaults.
std::optional<std::vector<GroupContent>> FromJson(const ordered_json& doc, std::string* error) {
  try {
    OnlyMembers(doc, {"format", "version", "groups"}, "document");
    if (!doc.contains("format") || doc["format"] != "pallaster-programs") {
      throw BadInput("document: \"format\" must be \"pallaster-programs\"");
    }
    if (!doc.contains("version") || doc["version"] != 1) throw BadInput("document: only version 1 is known");
    if (!doc.contains("groups") || !doc["groups"].is_array()) throw BadInput("document: \"groups\" must be a list");
    std::vector<GroupContent> groups;
    size_t gi = 0;
    for (const auto& jg : doc["groups"]) {
      std::string where = "groups[" + std::to_string(gi++) + "]";
      OnlyMembers(jg, {"title", "flags", "programs"}, where);
      if (!jg.contains("title")) throw BadInput(where + ": no title");
      GroupContent g;
      g.title = ReadText(jg["title"], where + ".title");
      if (jg.contains("flags")) g.flags = static_cast<uint8_t>(ReadInt(jg["flags"], where + ".flags", 0, 255));
      if (jg.contains("programs")) {
        if (!jg["programs"].is_array()) throw BadInput(where + ".programs: expected a list");
        size_t pi = 0;
        for (const auto& jp : jg["programs"]) {
          std::string pw = where + ".programs[" + std::to_string(pi++) + "]";
          OnlyMembers(jp, {"title", "type", "flags", "executable", "parameters", "directory", "icon", "environment",
                           "position"},
                      pw);
          if (!jp.contains("title")) throw BadInput(pw + ": no title");
          ProgramDefinition p;
          p.title = ReadText(jp["title"], pw + ".title");
          if (jp.contains("type")) p.type = static_cast<uint8_t>(ReadInt(jp["type"], pw + ".type", 0, 255));
          if (jp.contains("flags")) p.flags = static_cast<uint8_t>(ReadInt(jp["flags"], pw + ".flags", 0, 255));
          for (size_t i = 0; i < std::size(kTextNames); ++i) {
            if (jp.contains(kTextNames[i])) p.*kTextMembers[i] = ReadText(jp[kTextNames[i]], pw + "." + kTextNames[i]);
          }
          if (jp.contains("position")) p.position = ReadPosition(jp["position"], pw + ".position");
          // ProgramProblem goes first because it names the field at fault; CheckProgram follows
          // with its own verdict. The title was set above, so *p.title is valid here.
          if (auto problem = ProgramProblem(p)) throw BadInput(pw + " (" + Quoted(*p.title) + "): " + *problem);
          if (auto e = programs::CheckProgram(p); e != programs::Error::None) {
            throw BadInput(pw + " (" + Quoted(*p.title) + "): " + std::string(programs::ErrorText(e)));
          }
          g.programs.push_back(std::move(p));
        }
      }
      groups.push_back(std::move(g));
    }
    return groups;
  } catch (const BadInput& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace programs_tool
