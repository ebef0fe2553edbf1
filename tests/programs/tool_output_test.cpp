// What pallaster-programs prints and what it refuses: titles and paths with control characters
// cannot break its lines or reach the terminal, the JSON forms give scripts the exact texts, and
// bad fields are named with their limits.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "service_test_support.h"
#include "terminal_text.h"

// POSIX leaves this declaration to the program. Passing it on gives the tool the environment of
// the test.
extern char** environ;

using namespace testing_support;

namespace {

// A status of -1 means the tool was not started or was ended by a signal; otherwise it is the exit
// code.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The tool on the profile, its output and errors caught in files.
ToolRun Tool(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {PALLASTER_PROGRAMS, "--profile", dir.File("profile.db")});
  // These pointers lead into the strings of args, which must not change from here until the spawn.
  // The list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = dir.File("out"), err = dir.File("err");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child opens these as its descriptors 1 and 2, so the test's own streams are untouched.
  // Each run reuses the same two files, and O_TRUNC removes what the last one left.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ToolRun r;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  // Read after waitpid, when the tool has ended and its output is complete.
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

// No byte that a terminal takes as a control: nothing below 0x20 but the line feeds (and, where
// the form has them, tabs) that separate, no DEL and no C1 control in its UTF-8 form.
void ExpectNoControls(const std::string& text, bool tabs, const std::string& what) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool separator = c == '\n' || (tabs && c == '\t');
    EXPECT_TRUE(separator || (c >= 0x20 && c != 0x7F)) << what << ": byte " << int(c) << " at " << i;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << what << ": a C1 control at " << i;
    }
  }
}

// Collects finished lines: text after the last line feed is dropped, so a final line without one
// shows up as missing.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  return lines;
}

// Keeps the part after the last tab even when it is empty, so a program without parameters still
// gives three fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) fields.push_back(line.substr(at, tab - at));
  fields.push_back(line.substr(at));
  return fields;
}

}  // namespace

TEST(TerminalText, ControlCharactersAreEscapedAndPrintableTextStays) {
  // A backslash already in the text is not doubled, so paths stay readable and the result cannot
  // be turned back into the exact text. The literals split before 31m because a hex escape would
  // otherwise take the 3 and the 1 as further digits.
  const std::pair<std::string, std::string> cases[] = {
      {"Editor", "Editor"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},       // CSI as UTF-8
      {"\x9b" "31m", "\\x9b31m"},                // CSI as one byte: not UTF-8
      {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
      {"C:\\ELVANE\\HELP", "C:\\ELVANE\\HELP"},
      {"\x82\xa0", "\\x82\\xa0"},                // code-page bytes that are not UTF-8
      {"\xe6\x97", "\\xe6\\x97"},                // a sequence cut short
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(programs_tool::Escaped(text), shown) << shown;
}

// Imports one group with three programs, so each test starts from a profile whose texts already
// hold escape sequences, tabs, line feeds and a C1 control.
class ToolOutput : public ::testing::Test {
 protected:
  // Titles, paths and parameters as an imported desktop entry or JSON file can bring them.
  void SetUp() override {
    const nlohmann::ordered_json doc = {
        {"format", "pallaster-programs"},
        {"version", 1},
        {"groups",
         {{{"title", "Tabs\there"},
           {"programs",
            {{{"title", "Evil\x1b]0;owned\x07"}, {"executable", "/bin/\x1b[2Jtrue"}, {"parameters", "a\tb"}},
             {{"title", "Two\nlines"}, {"executable", "/bin/true"}, {"parameters", "\xc2\x9b" "31m"}},
             {{"title", "Plain"}, {"executable", "C:\\TOOLS\\RUN.EXE"}}}}}}}};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool reads it.
    std::ofstream(dir_.File("in.json")) << doc.dump();
    ASSERT_EQ(Tool(dir_, {"import", dir_.File("in.json")}).status, 0);
  }
  TempDir dir_;
};

TEST_F(ToolOutput, ListingsEscapeControlsAndKeepOneRecordALine) {
  const ToolRun groups = Tool(dir_, {"groups"});
  ASSERT_EQ(groups.status, 0) << groups.err;
  ExpectNoControls(groups.out, true, "groups");
  EXPECT_EQ(Lines(groups.out), (std::vector<std::string>{"Tabs\\there\t-\t3"}));

  const ToolRun list = Tool(dir_, {"list"});
  ASSERT_EQ(list.status, 0) << list.err;
  ExpectNoControls(list.out, true, "list");
  const auto lines = Lines(list.out);
  // One heading and three programs. A raw line feed in the second title would make it five.
  ASSERT_EQ(lines.size(), 4u) << list.out;
  EXPECT_EQ(lines[0], "Tabs\\there");
  EXPECT_EQ(Fields(lines[1]), (std::vector<std::string>{"  Evil\\x1b]0;owned\\x07", "/bin/\\x1b[2Jtrue", "a\\tb"}));
  EXPECT_EQ(Fields(lines[2]), (std::vector<std::string>{"  Two\\nlines", "/bin/true", "\\xc2\\x9b31m"}));
  EXPECT_EQ(Fields(lines[3]), (std::vector<std::string>{"  Plain", "C:\\TOOLS\\RUN.EXE", ""}));

  // The arguments carry the raw bytes: a program is found by its exact title, while the output
  // shows the escaped one.
  const ToolRun show = Tool(dir_, {"show", "Tabs\there", "Evil\x1b]0;owned\x07"});
  ASSERT_EQ(show.status, 0) << show.err;
  ExpectNoControls(show.out, false, "show");
  EXPECT_EQ(Lines(show.out)[0], "Evil\\x1b]0;owned\\x07");

  // Messages that quote a title are escaped too.
  const ToolRun missing = Tool(dir_, {"show", "Tabs\there", "No\x1b[2Jsuch"});
  EXPECT_EQ(missing.status, 2);
  ExpectNoControls(missing.err, false, "message");
  EXPECT_NE(missing.err.find("No\\x1b[2Jsuch"), std::string::npos) << missing.err;

  // The export on standard output is the same document in plain ASCII.
  const ToolRun exported = Tool(dir_, {"export"});
  ASSERT_EQ(exported.status, 0);
  // Stricter than ExpectNoControls, which lets bytes from 0x80 up through; here other characters
  // have to come as JSON escapes.
  for (unsigned char c : exported.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
  EXPECT_EQ(nlohmann::ordered_json::parse(exported.out)["groups"][0]["programs"][1]["title"], "Two\nlines");
}

TEST_F(ToolOutput, JsonFormsGiveTheExactTextsInPlainAscii) {
  const ToolRun list = Tool(dir_, {"list", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  ASSERT_EQ(Lines(list.out).size(), 1u) << "one document on one line";
  for (unsigned char c : list.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
  const auto groups = nlohmann::json::parse(list.out);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]["title"], "Tabs\there");
  EXPECT_EQ(groups[0]["programs"][0]["title"], "Evil\x1b]0;owned\x07");
  EXPECT_EQ(groups[0]["programs"][0]["executable"], "/bin/\x1b[2Jtrue");
  EXPECT_EQ(groups[0]["programs"][1]["parameters"], "\xc2\x9b" "31m");

  // The profile holds a single group, so naming it must give the same document as the whole list.
  const ToolRun one = Tool(dir_, {"list", "Tabs\there", "--json"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(nlohmann::json::parse(one.out), groups);

  const ToolRun g = Tool(dir_, {"groups", "--json"});
  ASSERT_EQ(g.status, 0) << g.err;
  // In the raw literal the backslash and the t reach the parser, which makes the tab.
  EXPECT_EQ(nlohmann::json::parse(g.out),
            nlohmann::json::parse(R"([{"title": "Tabs\there", "flags": 0, "programs": 3}])"));

  const ToolRun show = Tool(dir_, {"show", "--json", "Tabs\there", "Two\nlines"});
  ASSERT_EQ(show.status, 0) << show.err;
  const auto p = nlohmann::json::parse(show.out);
  EXPECT_EQ(p["title"], "Two\nlines");
  EXPECT_EQ(p["executable"], "/bin/true");
}

TEST_F(ToolOutput, BadEnvironmentEntriesAndOverLongFieldsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each is one byte over its limit: 61 against 60 for a title, 260 against 259 elsewhere. The
  // executable adds /bin/ in front, so 5 + 260 gives the 265 in its message.
  const std::string title61(61, 't'), text260(260, 'p');
  const Case cases[] = {
      {{"add", "Tabs\there", "Env", "/bin/true", "--environment", "FOO"},
       "environment entry \"FOO\" has no \"=\"; each entry is NAME=VALUE, one a line"},
      {{"add", "Tabs\there", "Env", "/bin/true", "--environment", "A=1\nB"}, "environment entry \"B\" has no \"=\""},
      {{"add", "Tabs\there", "Env", "/bin/true", "--environment", "=x"}, "environment entry \"=x\" has no name"},
      {{"change", "Tabs\there", "Plain", "--environment", "PATH"}, "environment entry \"PATH\" has no \"=\""},
      {{"add", "Tabs\there", title61, "/bin/true"}, "title is 61 bytes long; at most 60 bytes are allowed"},
      {{"add", "Tabs\there", "Long", "/bin/true", "--parameters", text260},
       "parameters is 260 bytes long; at most 259 bytes are allowed"},
      {{"add", "Tabs\there", "Long", "/bin/" + text260}, "executable is 265 bytes long; at most 259 bytes are allowed"},
      {{"change", "Tabs\there", "Plain", "--directory", text260},
       "directory is 260 bytes long; at most 259 bytes are allowed"},
      {{"change", "Tabs\there", "Plain", "--icon", text260}, "icon is 260 bytes long; at most 259 bytes are allowed"},
  };
  // Comparing exports from before and after the loop shows that no refused command left a partial
  // change.
  const std::string before = Tool(dir_, {"export"}).out;
  for (const Case& c : cases) {
    const ToolRun r = Tool(dir_, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Tool(dir_, {"export"}).out, before) << "nothing was written";

  // Entries separated by line feeds, with empty ones between, are what a start can use.
  EXPECT_EQ(Tool(dir_, {"add", "Tabs\there", "Env", "/bin/true", "--environment", "A=1\n\nB=two words"}).status, 0);

  // An import is checked the same way, and names where the entry is.
  const nlohmann::ordered_json bad = {
      {"format", "pallaster-programs"},
      {"version", 1},
      {"groups", {{{"title", "New"}, {"programs", {{{"title", "X"}, {"environment", "HOME"}}}}}}}};
  std::ofstream(dir_.File("bad.json")) << bad.dump();
  const ToolRun r = Tool(dir_, {"import", dir_.File("bad.json")});
  EXPECT_EQ(r.status, 2);
  // The indexes count from 0 and the title follows, so the entry can be found in a large document.
  EXPECT_NE(r.err.find("groups[0].programs[0] (\"X\"): environment entry \"HOME\" has no \"=\""), std::string::npos)
      << r.err;
}
