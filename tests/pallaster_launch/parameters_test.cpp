// The parameter template passes that need no dialog: "%" substitution with and without extra
// text, wildcard reshaping, the command processor's "/c" and "/k", and the prompt composition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launch/parameters.h"

namespace {

std::string Substituted(const char* exe, const std::string& params, const char* extra) {
  char area[pallaster::kParametersBytes] = {};
  std::strncpy(area, params.c_str(), sizeof area - 1);
  pallaster::SubstituteParameters(exe, area, extra);
  return area;
}

TEST(SubstituteParameters, MarkersExtraTextAndTheCommandProcessorRule) {
  struct Row {
    const char* exe;
    const char* params;
    const char* extra;
    const char* expected;
  } rows[] = {
      {"X.EXE", "-a b", nullptr, "-a b"},                          // nothing to do
      {"X.EXE", "-a", "C:\\F.TXT", "-a C:\\F.TXT"},                // no marker: appended after a blank
      {"X.EXE", "", "C:\\F.TXT", " C:\\F.TXT"},
      {"X.EXE", "% -v", "C:\\F.TXT", "C:\\F.TXT -v"},              // "%" and a blank: the extra text, blank kept
      {"X.EXE", "% -v", nullptr, " -v"},
      {"X.EXE", "-o %", "C:\\D\\F.TXT", "-o C:\\D\\F.TXT"},        // "%" at the end: no pattern, text unchanged
      {"X.EXE", "-o %", nullptr, "-o "},
      {"X.EXE", "%*.BAK", "C:\\D\\F.TXT", "C:\\D\\F.BAK"},         // the name edited, the directory kept
      {"X.EXE", "%*.BAK -q", "/home/u/f.txt", "/home/u/f.BAK -q"}, // a slash separates the directory too
      {"X.EXE", "\"%*.BAK\" -q", "C:\\D\\F.TXT", "\"C:\\D\\F.BAK\" -q"},  // quotes stay around the edited name
      {"X.EXE", "-i \"%*.BAK\" -q", nullptr, "-i  -q"},            // no extra: neither quotes nor pattern stay
      {"X.EXE", "%*.BAK", nullptr, ""},
      {"X.EXE", "%a %b", "C:\\F.TXT", "C:\\a C:\\b"},              // every marker is replaced
      {"", " /C ", nullptr, ""},                                   // the command processor's bare "/c" goes
      {"", "/k", nullptr, ""},
      {"", "/c dir", nullptr, "/c dir"},                           // with a command it stays
      {"X.EXE", "/c", nullptr, "/c"},                              // only for the command processor
      // A dropped name in a shell command stays one word, whatever it holds.
      {"", "/c type %", "C:\\D\\F.TXT", "/c type 'C:\\D\\F.TXT'"},
      {"", "/K ls", "/tmp/a b;rm x", "/K ls '/tmp/a b;rm x'"},
      {"", "/c cat % -n", "it's", "/c cat 'it'\\''s' -n"},
      {"", "/c cat \"%*.BAK\"", "/t/$x`.txt", "/c cat \"/t/\\$x\\`.BAK\""},
      {"", "/c cat %", "/t/plain-name.txt", "/c cat /t/plain-name.txt"},
      {"", "script.sh %", "C:\\F.TXT", "script.sh C:\\F.TXT"},  // arguments, not a command: as it stands
  };
  for (const Row& r : rows)
    EXPECT_EQ(Substituted(r.exe, r.params, r.extra), r.expected) << r.params << " / " << (r.extra ? r.extra : "-");
}

TEST(SubstituteParameters, ALongExtraTextIsCutToTheSlot) {
  const std::string extra(400, 'A');
  const std::string out = Substituted("X.EXE", "-f %", extra.c_str());
  EXPECT_EQ(out.size(), pallaster::kParametersBytes - 1);
  EXPECT_EQ(out.substr(0, 4), "-f A");
}

TEST(ComposePrompted, TheFirstMarkerTakesTheTypedText) {
  struct Row {
    const char* params;
    const char* typed;
    const char* expected;
  } rows[] = {
      {"-a [File name] -b", "x.txt", "-a x.txt -b"},
      {"[First] [Second]", "one", "one [Second]"},  // only the first marker is asked for
      {"[Prompt]", "", ""},
      {"-x [a]b]", "T", "-x Tb]"},                   // the first right bracket ends the marker
  };
  for (const Row& r : rows) {
    char result[pallaster::kParametersBytes] = {};
    pallaster::ComposePrompted(r.params, r.typed, result);
    EXPECT_STREQ(result, r.expected) << r.params;
  }
  char result[pallaster::kParametersBytes] = {};
  const std::string typed(300, 'T');
  pallaster::ComposePrompted("[p]", typed.c_str(), result);
  EXPECT_EQ(std::strlen(result), pallaster::kParametersBytes - 1);
}

}  // namespace
