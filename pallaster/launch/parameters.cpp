#include "launch/parameters.h"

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

}  // namespace

void SubstituteParameters(const char* executable, char* params, const char* extra) {
  const DbcsInfo& info = Starter().dbcs;
  const bool hasExtra = extra && *extra;
  if (!findChar(info, params, '%')) {
    if (hasExtra) StoreBounded(params, std::string(params) + " " + extra);
  } else {
    std::string result;
    const char* scan = params;
    while (const char* pct = findChar(info, scan, '%')) {
      std::string leading(scan, pct);
      const char* after = pct + 1;
      std::string insertion;
      if (*after == ' ') {
        if (hasExtra) insertion = extra;
        scan = after;
      } else {
        const char* quote = findChar(info, after, '"');
        const char* end = quote;
        if (!end) end = findChar(info, after, ' ');
        if (!end) end = after + std::strlen(after);
        const std::string_view pattern(after, static_cast<size_t>(end - after));
        scan = end;
        if (hasExtra) {
          insertion = EditedExtra(extra, pattern);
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
