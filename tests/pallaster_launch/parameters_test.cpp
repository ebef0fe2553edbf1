// The parameter template passes that need no dialog: "%" substitution with and without extra
// text, wildcard reshaping, the command processor's "/c" and "/k", and the prompt composition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launch/parameters.h"

namespace {

std::string Substituted(const char* exe, const std::string& params, const char* extra,
                        std::vector<std::string>* values = nullptr) {
  char area[pallaster::kParametersBytes] = {};
  std::strncpy(area, params.c_str(), sizeof area - 1);
  std::vector<std::string> shellValues;
  if (!pallaster::SubstituteParameters(exe, area, extra, shellValues)) return "(refused)";
  if (values) *values = shellValues;
  else EXPECT_TRUE(shellValues.empty()) << params;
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
      {"", "script.sh %", "C:\\F.TXT", "script.sh C:\\F.TXT"},  // arguments, not a command: as it stands
      // A name is one argument of the splitting, whatever it holds, reshaped first.
      {"X.EXE", "-x %*.bak -y", "/d/my notes.txt", "-x \"/d/my notes.bak\" -y"},
      {"X.EXE", "-x \"%*.bak\" -y", "/d/my notes.txt", "-x \"/d/my notes.bak\" -y"},
      {"X.EXE", "-f%", "/d/say \"hi\"", "-f\"/d/say \"\"hi\"\"\""},
      {"X.EXE", "%\"x y\"", "/d/a b", "\"/d/a bx y\""},           // a quoted part beside it goes on
      {"X.EXE", "\"a\"% -v", "/d/a b", "\"a/d/a b\" -v"},
      {"X.EXE", "-v", "/d/a b\n/d/c", "-v \"/d/a b\" /d/c"},       // several names, one argument each
      {"X.EXE", "\"% \"", "/d/a\n/d/b", "\"/d/a /d/b \""},         // in quotes: one argument
  };
  for (const Row& r : rows)
    EXPECT_EQ(Substituted(r.exe, r.params, r.extra), r.expected) << r.params << " / " << (r.extra ? r.extra : "-");
}

// In a command for the shell a name is never command text: the marker becomes a reference to one
// of the shell's arguments, written for the quoting that the template has where it stands.
TEST(SubstituteParameters, InAShellCommandNamesBecomeReferencesToArguments) {
  struct Row {
    const char* params;
    const char* extra;
    const char* expected;
    std::vector<std::string> values;
  } rows[] = {
      {"/c type %", "C:\\D\\F.TXT", "/c type \"${1}\"", {"C:\\D\\F.TXT"}},
      {"/K ls", "/tmp/a b;rm x", "/K ls \"${1}\"", {"/tmp/a b;rm x"}},
      {"/c cat '%' -n", "it's", "/c cat ''\"${1}\"'' -n", {"it's"}},
      {"/c cat \"%*.BAK\"", "/t/$x`.txt", "/c cat \"${1}\"", {"/t/$x`.BAK"}},
      {"/c echo '%*.txt'", "/d/x;touch${IFS}PWNED;#.c", "/c echo ''\"${1}\"''", {"/d/x;touch${IFS}PWNED;#.txt"}},
      {"/c a \\'%'", "n", "/c a \\'\"${1}\"'", {"n"}},            // an escaped quote opens nothing
      {"/c a $'\\'%'", "n", "/c a $'\\''\"${1}\"$''", {"n"}},
      {"/c cp % %*.bak", "/d/a b", "/c cp \"${1}\" \"${2}\"", {"/d/a b", "/d/a b.bak"}},
      {"/c ls %", "/d/a\n/d/b c", "/c ls \"${1}\" \"${2}\"", {"/d/a", "/d/b c"}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> values;
    EXPECT_EQ(Substituted("", r.params, r.extra, &values), r.expected) << r.params;
    EXPECT_EQ(values, r.values) << r.params;
  }
}

TEST(SubstituteParameters, ANameThatDoesNotFitWholeIsRefused) {
  const std::string name = "/d/" + std::string(240, 'n') + " x";  // 245 bytes, 247 quoted
  EXPECT_EQ(Substituted("X.EXE", "%", name.c_str()), "\"" + name + "\"");
  EXPECT_EQ(Substituted("X.EXE", "-long-option-name %", name.c_str()), "(refused)");
  // The start puts a blank first, for which there must be room too.
  const std::string fits(258, 'n'), tooLong(259, 'n');
  EXPECT_EQ(Substituted("X.EXE", "%", fits.c_str()), fits);
  EXPECT_EQ(Substituted("X.EXE", "%", tooLong.c_str()), "(refused)");
  EXPECT_EQ(Substituted("X.EXE", " %", fits.c_str()), " " + fits);
  EXPECT_EQ(Substituted("X.EXE", "%", std::string(260, 'n').c_str()), "(refused)");
  std::vector<std::string> values;
  EXPECT_EQ(Substituted("", "/c cat %", std::string(259, 'n').c_str(), &values), "/c cat \"${1}\"");
  EXPECT_EQ(Substituted("", "/c cat %", std::string(260, 'n').c_str(), &values), "(refused)");
}

TEST(SubstituteParameters, ALongTemplateWithoutNamesIsStillCutToTheSlot) {
  const std::string params(300, 'A');
  EXPECT_EQ(Substituted("X.EXE", params + " %", nullptr).size(), pallaster::kParametersBytes - 1);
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
