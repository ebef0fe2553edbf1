// A program's parameters template completed at start time: "%" markers take the dropped file's
// name, the first "[...]" takes the typed answer. The input is a code page selector byte, then the
// executable, the template, the extra text and the typed answer, separated by NUL bytes. Whatever
// the texts hold, the result is a terminated text inside its 260-byte area, and where nothing was
// cut it is exactly what the template says.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "kernel/codepage.h"
#include "launch/parameters.h"
#include "common/context.h"
#include "text/dbcs.h"

namespace fuzz {
namespace {

using pallaster::kParametersBytes;

constexpr uint16_t kPages[] = {437, 850, 932, 1208};

std::vector<std::string> Fields(std::string_view text, size_t n) {
  std::vector<std::string> out;
  while (out.size() + 1 < n) {
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) break;
    out.emplace_back(text.substr(0, nul));
    text.remove_prefix(nul + 1);
  }
  out.emplace_back(text.substr(0, text.find('\0')));
  out.resize(n);
  return out;
}

// The text an area holds; aborts when the area has no terminator.
std::string AreaText(const char* area) {
  Require(std::memchr(area, '\0', kParametersBytes) != nullptr, "the area holds a terminated text");
  return area;
}

bool IsPrefix(const std::string& a, const std::string& whole) { return whole.compare(0, a.size(), a) == 0; }

// The most bytes one character of the running code page takes: a cut to fit drops less than that.
size_t WidestCharacter() {
  const pallaster::DbcsInfo& info = pallaster::Starter().dbcs;
  if (info.codePage == kernel::kCodePageUtf8) return 4;
  return info.isDbcs ? 2 : 1;
}

// Cutting to fit removes at most one trailing character: less than its widest's bytes.
void RequireFitted(const std::string& result, const std::string& whole) {
  Require(result.size() < kParametersBytes, "a result fits its area");
  Require(IsPrefix(result, whole), "a cut result is the start of the whole text");
  if (whole.size() < kParametersBytes)
    Require(whole.size() - result.size() < WidestCharacter(),
            "a result that fits is not cut, but for an unfinished character at its end");
  else
    Require(kParametersBytes - 1 - result.size() < WidestCharacter(), "cutting takes no more than one character");
}

}  // namespace

bool Parameters(std::span<const uint8_t> data) {
  if (data.empty()) return false;
  pallaster::initDbcs(pallaster::Starter().dbcs, kPages[data[0] % std::size(kPages)], 0);
  const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
  const auto f = Fields(text, 4);
  const std::string &exe = f[0], &extra = f[2], &typed = f[3];
  // Templates come from a 260-byte slot.
  const std::string params = f[1].substr(0, kParametersBytes - 1);

  char area[kParametersBytes];
  std::memset(area, 'x', sizeof area);
  std::memcpy(area, params.c_str(), params.size() + 1);
  std::vector<std::string> values;
  const bool passed = pallaster::SubstituteParameters(exe.c_str(), area, extra.c_str(), values);
  const std::string result = AreaText(area);
  Require(result.size() < kParametersBytes, "a substituted text fits its area");

  const bool marker = params.find('%') != std::string::npos;
  const bool names = extra.find_first_not_of('\n') != std::string::npos;
  if (!names) {
    // Without a name to insert, markers and their patterns go and nothing is added.
    Require(passed, "without names nothing is refused");
    Require(result.size() <= params.size(), "without extra text the template does not grow");
    if (!marker && !exe.empty()) Require(result == params, "a template without markers stays as it is");
  } else if (!passed) {
    // Refused: the template is left as it was, for nothing is started with it.
    Require(result == params, "a refused substitution leaves the parameters alone");
  } else if (!marker && !exe.empty() && extra.find_first_of(" \t\"\n") == std::string::npos) {
    Require(result == params + " " + extra, "a plain name is appended after a blank");
  }

  char typedArea[kParametersBytes];
  const std::string answer = typed.substr(0, kParametersBytes - 1);
  std::memset(typedArea, 'x', sizeof typedArea);
  pallaster::ComposePrompted(params.c_str(), answer.c_str(), typedArea);
  const std::string composed = AreaText(typedArea);
  const pallaster::DbcsInfo& info = pallaster::Starter().dbcs;
  const char* open = pallaster::findChar(info, params.c_str(), '[');
  std::string whole = open ? params.substr(0, static_cast<size_t>(open - params.c_str())) : params;
  whole += answer;
  if (open)
    if (const char* close = pallaster::findChar(info, open + 1, ']')) whole += close + 1;
  RequireFitted(composed, whole);
  return !result.empty() || !composed.empty();
}

}  // namespace fuzz
