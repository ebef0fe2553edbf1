#include "launch/parameters.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel/kernel.h"
#include "startup/context.h"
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

// The extra text reshaped by a pattern: the directory part kept, the name edited.
std::string EditedExtra(const char* extra, std::string_view pattern) {
  const size_t start = NameStart(extra);
  const std::string dir(extra, start);
  if (dir.size() >= kParametersBytes) return extra;
  std::string name;
  if (!kernel::Ok(kernel::EditName(extra + start, pattern, kParametersBytes - dir.size(), name))) return extra;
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

// A file name that goes into a shell command stays one word whatever it holds.
std::string ShellQuoted(const std::string& text) {
  bool plain = !text.empty();
  for (unsigned char c : text)
    if (!(std::isalnum(c) || std::strchr("_./:+,=@-", c))) plain = false;
  if (plain) return text;
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// The same for a name that the template already put between double quotes.
std::string ShellEscapedInQuotes(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool OddQuotes(const std::string& a, const std::string& b) {
  return (std::count(a.begin(), a.end(), '"') + std::count(b.begin(), b.end(), '"')) % 2 == 1;
}

}  // namespace

void SubstituteParameters(const char* executable, char* params, const char* extra) {
  const DbcsInfo& info = Starter().dbcs;
  const bool hasExtra = extra && *extra;
  const bool shell = IsShellCommand(executable, params);
  // Dropped names go into a command the shell reads only as quoted words.
  auto inserted = [shell](const std::string& text, bool inQuotes) {
    return !shell ? text : inQuotes ? ShellEscapedInQuotes(text) : ShellQuoted(text);
  };
  if (!findChar(info, params, '%')) {
    if (hasExtra) StoreBounded(params, std::string(params) + " " + inserted(extra, OddQuotes(params, "")));
  } else {
    std::string result;
    const char* scan = params;
    while (const char* pct = findChar(info, scan, '%')) {
      std::string leading(scan, pct);
      const char* after = pct + 1;
      std::string insertion;
      if (*after == ' ') {
        if (hasExtra) insertion = inserted(extra, OddQuotes(result, leading));
        scan = after;
      } else {
        const char* quote = findChar(info, after, '"');
        const char* end = quote;
        if (!end) end = findChar(info, after, ' ');
        if (!end) end = after + std::strlen(after);
        const std::string_view pattern(after, static_cast<size_t>(end - after));
        scan = end;
        if (hasExtra) {
          insertion = inserted(EditedExtra(extra, pattern), OddQuotes(result, leading));
        } else if (quote) {
          // Neither the quotes nor the pattern stay when there is nothing to put between them.
          ++scan;
          if (const size_t q = leading.find('"'); q != std::string::npos) leading.resize(q);
        }
      }
      result += leading;
      result += insertion;
    }
    result += scan;
    StoreBounded(params, result);
  }

  if (executable && *executable) return;
  char copy[kParametersBytes];
  std::memcpy(copy, params, kParametersBytes);
  copy[kParametersBytes - 1] = '\0';
  trim(info, copy);
  if (compareNoCase(info, copy, "/c") == 0 || compareNoCase(info, copy, "/k") == 0) params[0] = '\0';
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
