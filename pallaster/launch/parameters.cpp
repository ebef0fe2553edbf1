#include "launch/parameters.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "launch/inserted_names.h"
#include "common/context.h"
#include "text/dbcs.h"

namespace pallaster {

namespace {

// Puts text into a kParametersBytes area, cut to fit without splitting a double-byte character.
void StoreBounded(char* area, const std::string& text) {
  area[0] = '\0';
  appendBounded(Starter().dbcs, area, text.c_str(), kParametersBytes - 1);
  area[kParametersBytes - 1] = '\0';
}

// The directory part and the name part of a file name: the name begins after the last
// backslash, slash or colon.
std::string_view::size_type NameStart(const char* extra) {
  const DbcsInfo& info = Starter().dbcs;
  const char* end = extra + std::strlen(extra);
  for (const char* p = end; p > extra;) {
    p = previousChar(info, extra, p);
    if (*p == '\\' || *p == '/' || *p == ':') return static_cast<size_t>(p - extra) + 1;
  }
  return 0;
}

// A name reshaped by a pattern: the directory part kept, the name edited; the name unchanged when
// the editing fails or leaves nothing.
std::string EditedExtra(const char* extra, std::string_view pattern) {
  const size_t start = NameStart(extra);
  const std::string dir(extra, start);
  if (dir.size() >= kParametersBytes) return extra;
  const std::string name = kernel::EditName(extra + start, pattern, kParametersBytes - dir.size()).ValueOr("");
  if (name.empty()) return extra;
  return dir + name;
}

// Whether the command processor gets these parameters as a command of its own ("/c ..." or
// "/k ..."), which its shell reads.
bool IsShellCommand(const char* executable, const char* params) {
  if (executable && *executable) return false;
  while (*params == ' ') ++params;
  return params[0] == '/' && (params[1] == 'c' || params[1] == 'C' || params[1] == 'k' || params[1] == 'K') &&
         (params[2] == ' ' || params[2] == '\t');
}

// The names an extra text holds: one per line; empty lines are none.
std::vector<std::string> NamesOf(const char* extra) {
  std::vector<std::string> names;
  std::string_view rest = extra ? extra : "";
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end != 0) names.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return names;
}

// Where the pattern after a marker ends: in a shell command at the first byte the shell reads as
// more than part of a word (as the shell reads it: by byte); elsewhere at the first double quote
// when the rest holds one, else at the first blank.
const char* PatternEnd(const char* after, bool shell, bool& quoted) {
  const DbcsInfo& info = Starter().dbcs;
  if (shell) {
    const char* end = after;
    while (*end && !EndsShellPattern(*end)) ++end;
    quoted = *end == '"';
    return end;
  }
  const char* end = findChar(info, after, '"');
  quoted = end != nullptr;
  if (!end) end = findChar(info, after, ' ');
  if (!end) end = after + std::strlen(after);
  return end;
}

// The template without names to insert: markers and their patterns go, a quoted pattern with
// its quotes.
std::string WithoutNames(const char* params, bool shell) {
  const DbcsInfo& info = Starter().dbcs;
  std::string result;
  const char* scan = params;
  while (const char* pct = findChar(info, scan, '%')) {
    std::string leading(scan, pct);
    const char* after = pct + 1;
    if (*after == ' ') {
      scan = after;
    } else {
      bool quoted = false;
      scan = PatternEnd(after, shell, quoted);
      if (quoted) {
        ++scan;
        if (const size_t q = leading.find('"'); q != std::string::npos) leading.resize(q);
      }
    }
    result += leading;
  }
  return result + scan;
}

}  // namespace

bool SubstituteParameters(const char* executable, char* params, const char* extra,
                          std::vector<std::string>& values) {
  const DbcsInfo& info = Starter().dbcs;
  values.clear();
  const std::vector<std::string> names = NamesOf(extra);
  const bool shell = IsShellCommand(executable, params);
  for (const std::string& name : names)
    if (name.size() >= kParametersBytes) return false;
  if (names.empty()) {
    if (findChar(info, params, '%')) StoreBounded(params, WithoutNames(params, shell));
  } else {
    NameInserter out(shell);
    if (!findChar(info, params, '%')) {
      out.Template(params);
      out.Template(" ");
      out.Names(names);
    } else {
      const char* scan = params;
      while (const char* pct = findChar(info, scan, '%')) {
        out.Template(std::string_view(scan, static_cast<size_t>(pct - scan)));
        const char* after = pct + 1;
        if (*after == ' ') {
          out.Names(names);
          scan = after;
        } else {
          // The quotes of a quoted pattern stay, around the edited names.
          bool quoted = false;
          const char* end = PatternEnd(after, shell, quoted);
          const std::string_view pattern(after, static_cast<size_t>(end - after));
          std::vector<std::string> edited;
          for (const std::string& name : names) edited.push_back(EditedExtra(name.c_str(), pattern));
          out.Names(edited);
          scan = end;
        }
      }
      out.Template(scan);
    }
    const std::string result = out.Finish();
    // A name is passed whole or not at all: cut, it would name another file. The start puts a
    // blank in front of parameters that do not begin with one, which must fit as well.
    const size_t room = kParametersBytes - 1 - (!result.empty() && result[0] != ' ' ? 1 : 0);
    if (result.size() > room) return false;
    std::memcpy(params, result.c_str(), result.size() + 1);
    values = out.Values();
  }

  if (executable && *executable) return true;
  char copy[kParametersBytes];
  std::memcpy(copy, params, kParametersBytes);
  copy[kParametersBytes - 1] = '\0';
  trim(info, copy);
  if (compareNoCase(info, copy, "/c") == 0 || compareNoCase(info, copy, "/k") == 0) params[0] = '\0';
  return true;
}

void ComposePrompted(const char* params, const char* typed, char* result) {
  const DbcsInfo& info = Starter().dbcs;
  std::string out;
  const char* open = findChar(info, params, '[');
  out.append(params, open ? static_cast<size_t>(open - params) : std::strlen(params));
  out += typed;
  if (open)
    if (const char* close = findChar(info, open + 1, ']')) out += close + 1;
  StoreBounded(result, out);
}

}  // namespace pallaster
