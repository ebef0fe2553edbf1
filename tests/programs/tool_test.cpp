/*
 * Checks the command-line tool and the code it draws on: turning desktop entries into stored
 * commands, the JSON form of the program list, and icon lookup. The plain tests call those
 * functions in this process. The ProgramsTool tests run the tool as a separate process on a
 * profile in a temporary directory, then mostly open that profile themselves; each run has ended
 * by then, so they see what was stored, not what the tool held in memory. Tests that change the
 * XDG variables unset them afterwards, because the whole test process shares them.
 */
#include <cstdlib>
#include <fstream>
#include <map>

#include "child_process.h"
#include "programs/desktop.h"
#include "xdg/xdg.h"
#include "json_io.h"
#include "service_test_support.h"
#include "session/session.h"

using namespace testing_support;

namespace {

void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  // The size is asked for first; file_size throws when the file is missing, which fails the test.
  std::string out(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(out.data(), static_cast<std::streamsize>(out.size()));
  return out;
}

int RunTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {PALLASTER_PROGRAMS};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess child(argv);
  int status = child.Wait();
  // Wait gives the raw wait status, so the exit code has to be taken out of it; -1 marks an end by
  // a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// An Exec value through the reader and into what the list stores.
std::optional<programs::StoredCommand> Stored(std::string_view exec, std::string* error) {
  // The braces give the values for the field codes: %c becomes App, %i becomes --icon app-icon and
  // %k the path. Either step may refuse, and then its reason is in error and no command comes
  // back.
  auto cmd = xdg::ExpandExec(exec, {"App", "app-icon", "/apps/app.desktop"}, error);
  if (!cmd) return std::nullopt;
  return programs::StoreCommand(*cmd, error);
}

TEST(DesktopExec, FieldCodesAndQuoting) {
  struct Case {
    const char* exec;
    const char* executable;
    const char* parameters;
  };
  for (const auto& c : std::vector<Case>{
           {"gedit %U", "gedit", "%"},
           {"vlc --started-from-file %f", "vlc", "--started-from-file %"},
           {"app %i %c %k", "app", "--icon app-icon App /apps/app.desktop"},
           {"app --file=%f", "app", "--file=%"},
           {"\"/opt/My App/run\" -x", "/opt/My App/run", "-x"},
           {"sh -c \"echo \\\"hi\\\" \\$HOME\"", "sh", "-c \"echo \"\"hi\"\" $HOME\""},
           {"  spaced   out  ", "spaced", "out"},
           {"run \"two words\"", "run", "\"two words\""},
           {"app %d %D %n %N %v %m -x", "app", "-x"},
           {"app ?", "app", "??"},
       }) {
    std::string error;
    auto cmd = Stored(c.exec, &error);
    ASSERT_TRUE(cmd) << c.exec << ": " << error;
    EXPECT_EQ(cmd->executable, c.executable) << c.exec;
    EXPECT_EQ(cmd->parameters, c.parameters) << c.exec;
  }
  // Unreadable, or holding what the parameters would take for a marker.
  for (const char* bad : {"", "   ", "%f", "app \"unterminated", "app 100%%", "app %z", "app %", "app %f %u",
                          "app \"%f x\"", "app --file=%f.txt", "app [x]"}) {
    // A fresh string for each value, so a message from an earlier one cannot pass for its own.
    // Refusals include an unclosed quote, two file codes, a file code with more text after it in
    // the same word, and literal % or brackets.
    std::string error;
    EXPECT_FALSE(Stored(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(DesktopExec, ParametersSplitBackIntoTheSameWords) {
  // What the list stores must come apart, the session starter's way, into the Exec words.
  struct Case {
    // The program itself is left out of the expected words, since it is stored apart from the
    // parameters. An empty word must survive: "" stays an argument of its own.
    const char* exec;
    std::vector<std::string> words;
  } cases[] = {
      {R"(prog "say \"hi\"" "C:\\dir name")", {"say \"hi\"", "C:\\dir name"}},
      {R"(prog plain "two words" "")", {"plain", "two words", ""}},
      {R"(prog 'single quoted' back\ slash)", {"single quoted", "back slash"}},
  };
  for (auto& c : cases) {
    std::string error;
    auto cmd = Stored(c.exec, &error);
    ASSERT_TRUE(cmd) << c.exec << ": " << error;
    EXPECT_EQ(session::SplitParameters(cmd->parameters), c.words) << c.exec << " stored as " << cmd->parameters;
  }
}

TEST(DesktopEntry, ParsesTheDesktopEntryGroupAndItsActions) {
  std::string error;
  // Two actions are announced but gone has no group of its own, so one comes back. The \s in Path
  // is the format's escape for a space, and without a language Name[de] does not replace Name.
  auto e = xdg::ParseDesktopEntry(
      "# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
      "Exec=gedit %U\nTerminal=true\nPath=/home/u/My\\sDocs\nCategories=GNOME;GTK;Utility;TextEditor;\n"
      "Actions=new;gone;\n[Desktop Action new]\nName=New Window\nExec=gedit --new-window\n",
      {}, &error);
  ASSERT_TRUE(e) << error;
  EXPECT_EQ(e->name, "Text Editor");
  EXPECT_EQ(e->exec, "gedit %U");
  EXPECT_EQ(e->path, "/home/u/My Docs");
  EXPECT_TRUE(e->terminal);
  ASSERT_EQ(e->actions.size(), 1u);
  EXPECT_EQ(e->actions[0].name, "New Window");
  // GNOME and GTK name no group here and are passed over until Utility gives Accessories; when no
  // category decides, the answer is Other.
  EXPECT_EQ(programs::GroupForCategories(e->categories), "Accessories");
  EXPECT_EQ(programs::GroupForCategories({"GTK", "Game", "ArcadeGame"}), "Games");
  EXPECT_EQ(programs::GroupForCategories({"Qt"}), "Other");
  EXPECT_EQ(programs::GroupForCategories({}), "Other");
  EXPECT_FALSE(xdg::ParseDesktopEntry("[Other]\nName=x\n", {}, &error));
  // A line in the group that is no comment, header or key=value makes the whole entry fail.
  EXPECT_FALSE(xdg::ParseDesktopEntry("[Desktop Entry]\nName=x\nnot a key\n", {}, &error));
}

TEST(ProgramListJson, RoundTripIsExactForEveryField) {
  ProgramDefinition p = Program("Editor", "/usr/bin/vi");
  p.type = kTypeWindowedText;
  p.flags = kFlagHidden;
  p.parameters = "";
  p.directory = "/tmp";
  p.icon = "\x82\xa0 code page";  // not UTF-8
  p.environment = "A=1";
  p.position = {0x0400, 300, 200, -10, 20, {1, 2, 3, 4, 5, 6, 7, 8}, 5, 6};
  std::vector<GroupContent> groups = {{"Main \xff", kFlagProtected, {p, Program("Second")}}, {"Empty", 0, {}}};
  auto json = programs_tool::ToJson(groups);
  // The library's dump throws on strings that are not UTF-8, so ToJson has to have put the icon
  // and the first group's title into another form already.
  std::string text = json.dump(2);
  std::string error;
  auto back = programs_tool::FromJson(nlohmann::ordered_json::parse(text), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, groups);
  // Comparing the text as well catches a change in field order, which ordered_json keeps and
  // comparing the lists would not show.
  EXPECT_EQ(programs_tool::ToJson(*back).dump(2), text);
}

TEST(ProgramListJson, BadDocumentsAreRefusedWithWhereAndWhy) {
  struct Case {
    const char* doc;
    const char* mentions;
  };
  // Each document has one fault. The values out of range are flags 300, type 5 and x 40000; in the
  // hex text 4g the g is no hex digit.
  for (const auto& c : std::vector<Case>{
           {R"({"format":"other","version":1,"groups":[]})", "format"},
           {R"({"format":"pallaster-programs","version":2,"groups":[]})", "version"},
           {R"({"format":"pallaster-programs","version":1,"groups":{}})", "groups"},
           {R"({"format":"pallaster-programs","version":1,"groups":[{"flags":0}]})", "groups[0]"},
           {R"({"format":"pallaster-programs","version":1,"groups":[{"title":"G","colour":1}]})", "colour"},
           {R"({"format":"pallaster-programs","version":1,"groups":[{"title":"G","flags":300}]})", "flags"},
           {R"({"format":"pallaster-programs","version":1,"groups":[{"title":"G","programs":[{"title":"P","type":5}]}]})", "programs[0]"},
           {R"({"format":"pallaster-programs","version":1,"groups":[{"title":"G","programs":[{"title":{"hex":"4g"}}]}]})", "hex"},
           {R"({"format":"pallaster-programs","version":1,"groups":[{"title":"G","programs":[{"title":"P","position":{"x":40000}}]}]})", "position.x"},
       }) {
    std::string error;
    // The documents parse as JSON, so a refusal comes from FromJson itself, and its message has to
    // name the place or field.
    EXPECT_FALSE(programs_tool::FromJson(nlohmann::ordered_json::parse(c.doc), &error)) << c.doc;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

class ProgramsTool : public ::testing::Test {
 protected:
  std::string Profile() const { return dir_.File("profile.db"); }
  int Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {"--profile", Profile()});
    return RunTool(args);
  }
  // Opens the profile afresh for each call and lets go of it on return, so the next tool run does
  // not meet a service left open by the test. Gives nullopt when the profile cannot be opened or
  // read.
  std::optional<std::vector<GroupContent>> Contents() {
    auto o = OpenAt(Profile());
    if (!o.service) return std::nullopt;
    auto snapshot = o.service->Snapshot();
    if (!snapshot) return std::nullopt;
    return *snapshot;
  }
  TempDir dir_;
};

TEST_F(ProgramsTool, ManagesGroupsAndPrograms) {
  EXPECT_EQ(Tool({"group-create", "Main"}), 0);
  EXPECT_EQ(Tool({"group-create", "Locked", "--protected"}), 0);
  EXPECT_EQ(Tool({"add", "Main", "Editor", "/usr/bin/vi", "--parameters", "%", "--type", "2"}), 0);
  EXPECT_EQ(Tool({"add", "Main", "Shell", "/bin/sh"}), 0);
  EXPECT_EQ(Tool({"change", "Main", "Shell", "--title", "Sh", "--hidden"}), 0);
  // Renaming must leave the protected flag alone, as checked below; group-flags without options
  // further down clears it.
  EXPECT_EQ(Tool({"group-rename", "Locked", "Kept"}), 0);
  auto c = Contents();
  ASSERT_TRUE(c);
  ASSERT_EQ(c->size(), 2u);
  EXPECT_EQ((*c)[1].title, "Kept");
  EXPECT_EQ((*c)[1].flags, kFlagProtected);
  ASSERT_EQ((*c)[0].programs.size(), 2u);
  EXPECT_EQ((*c)[0].programs[0].type, kTypeWindowedText);
  EXPECT_EQ((*c)[0].programs[0].parameters, "%");
  EXPECT_EQ((*c)[0].programs[1].title, "Sh");
  EXPECT_EQ((*c)[0].programs[1].flags, kFlagHidden);

  EXPECT_EQ(Tool({"group-delete", "Main"}), 2);  // not empty
  EXPECT_EQ(Tool({"remove", "Main", "Sh"}), 0);
  EXPECT_EQ(Tool({"remove", "Main", "Editor"}), 0);
  EXPECT_EQ(Tool({"group-delete", "Main"}), 0);
  EXPECT_EQ(Tool({"group-flags", "Kept"}), 0);
  c = Contents();
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (std::vector<GroupContent>{{"Kept", 0, {}}}));
}

TEST_F(ProgramsTool, BadInputWritesNothing) {
  ASSERT_EQ(Tool({"group-create", "Main"}), 0);
  ASSERT_EQ(Tool({"add", "Main", "A", "/bin/true"}), 0);
  auto before = Contents();
  WriteFile(dir_.Path() / "broken.json", "{not json");
  // The first group is good and the second clashes with Main. If groups were written one by one,
  // New would stay behind and the comparison of the contents would fail.
  WriteFile(dir_.Path() / "dup.json",
            R"({"format":"pallaster-programs","version":1,"groups":[{"title":"New","programs":[{"title":"X"}]},)"
            R"({"title":"Main","programs":[{"title":"A"}]}]})");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  for (const auto& c : std::vector<Case>{
           {{"add", "Main", "A", "/bin/true"}, 2},
           {{"add", "Main", std::string(61, 't'), "/bin/true"}, 2},
           {{"add", "Nowhere", "B", "/bin/true"}, 2},
           {{"add", "Main", "B", "/bin/true", "--type", "5"}, 2},
           {{"add", "Main", "B"}, 2},
           {{"add", "Main", "B", "/bin/true", "--bogus"}, 2},
           {{"group-create", "Main"}, 2},
           {{"group-create", ""}, 2},
           {{"group-rename", "Main", std::string(61, 'g')}, 2},
           {{"remove", "Main", "Missing"}, 2},
           {{"import", (dir_.Path() / "broken.json").string()}, 2},
           {{"import", (dir_.Path() / "missing.json").string()}, 2},
           {{"import", (dir_.Path() / "dup.json").string()}, 2},
           {{"frobnicate"}, 2},
       }) {
    EXPECT_EQ(Tool(c.args), c.status) << c.args[0];
  }
  EXPECT_EQ(Contents(), before);

  // A file that is not a profile is reported and left alone.
  WriteFile(dir_.Path() / "notes.txt", "my notes\n");
  // Exit code 1 here, against 2 for the bad commands and documents above.
  EXPECT_EQ(RunTool({"--profile", (dir_.Path() / "notes.txt").string(), "groups"}), 1);
  EXPECT_EQ(ReadFile((dir_.Path() / "notes.txt").string()), "my notes\n");
}

TEST_F(ProgramsTool, AddChecksAsTheProgramPropertiesDialogDoes) {
  ASSERT_EQ(Tool({"group-create", "Main"}), 0);
  WriteFile(dir_.Path() / "HELLO.COM", "MZ");
  WriteFile(dir_.Path() / "lib.so", "");
  // Standard error is the message.
  auto add = [&](const std::vector<std::string>& args, std::string* err) {
    // Single quotes keep the shell from expanding * or taking backslashes and spaces apart, so an
    // argument here must not hold a single quote itself.
    std::string cmd = std::string(PALLASTER_PROGRAMS) + " --profile '" + Profile() + "' add";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>'" + (dir_.Path() / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    *err = ReadFile((dir_.Path() / "err").string());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // a part of what standard error says; empty: nothing
  };
  const std::string so = "/usr/lib/x86_64-linux-gnu/libc.so.6";
  // Status 1 refuses and writes nothing; a path that does not exist is a warning with status 0,
  // and the program is still added.
  std::vector<Case> cases = {
      {{"Main", "   ", "/bin/true"}, 1, "The PROGRAM TITLE field is empty."},
      {{"Main", "a\\b", "/bin/true"}, 1, "Cannot add a\\b."},
      {{"Main", "Empty", "  "}, 1, "The PATH AND FILE NAME field is empty."},
      {{"Main", "Missing", "/no/such/program"}, 0, "/no/such/program does not exist."},
      {{"Main", "Hello", (dir_.Path() / "HELLO.COM").string()}, 0, ""},
      {{"Main", "Shell", "*"}, 0, ""},
      {{"Main", "Typed", "/bin/sh", "--type", "3"}, 0, ""},
  };
  // This path is not there on all systems, so the case is added where it can run.
  if (std::filesystem::exists(so)) cases.push_back({{"Main", "Library", so}, 1, "dynamic link library"});
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(add(c.args, &err), c.status) << c.args[1];
    if (*c.message) EXPECT_NE(err.find(c.message), std::string::npos) << c.args[1] << ": " << err;
    else EXPECT_EQ(err, "") << c.args[1];
  }
  auto list = Contents();
  ASSERT_TRUE(list);
  std::map<std::string, ProgramDefinition> byTitle;
  for (const auto& p : (*list)[0].programs) byTitle[*p.title] = p;
  // Missing, Hello, Shell and Typed; the refused ones left nothing.
  EXPECT_EQ(byTitle.size(), 4u);
  EXPECT_EQ(byTitle["Hello"].type, kTypeDosFullScreen);  // the executable-type query, as the dialog asks it
  EXPECT_EQ(byTitle["Shell"].executable, "");            // "*": the command processor
  EXPECT_EQ(byTitle["Shell"].type, kTypeWindowedText);
  EXPECT_EQ(byTitle["Typed"].type, kTypeVantry);         // a type given is kept
}

TEST_F(ProgramsTool, ExportThenImportIsExact) {
  ASSERT_EQ(Tool({"group-create", "Main", "--startup"}), 0);
  ASSERT_EQ(Tool({"add", "Main", "B", "/bin/b", "--directory", "/tmp", "--environment", "X=1"}), 0);
  ASSERT_EQ(Tool({"add", "Main", "A", "/bin/a", "--parameters", "[Files] %"}), 0);
  ASSERT_EQ(Tool({"group-create", "Empty", "--hidden"}), 0);
  std::string first = dir_.File("first.json"), second = dir_.File("second.json");
  ASSERT_EQ(Tool({"export", first}), 0);

  // Into a fresh profile, then replacing an existing one: the same list and the same file.
  std::string other = dir_.File("other.db");
  // The Old group has to vanish: with --replace the import takes the place of what was there, and
  // a leftover would make the second export differ.
  ASSERT_EQ(RunTool({"--profile", other, "group-create", "Old"}), 0);
  ASSERT_EQ(RunTool({"--profile", other, "import", first, "--replace"}), 0);
  ASSERT_EQ(RunTool({"--profile", other, "export", second}), 0);
  EXPECT_EQ(ReadFile(first), ReadFile(second));

  // Importing without --replace adds to what is there.
  ASSERT_EQ(Tool({"group-delete", "Empty"}), 0);
  // Emptied step by step, since a group with programs cannot be deleted and an import without
  // --replace refuses a title that is already there.
  ASSERT_EQ(Tool({"remove", "Main", "A"}), 0);
  ASSERT_EQ(Tool({"remove", "Main", "B"}), 0);
  ASSERT_EQ(Tool({"group-delete", "Main"}), 0);
  ASSERT_EQ(Tool({"import", first}), 0);
  ASSERT_EQ(Tool({"export", second}), 0);
  EXPECT_EQ(ReadFile(first), ReadFile(second));
}

TEST_F(ProgramsTool, ImportsDesktopEntriesByMainCategory) {
  auto home = dir_.Path() / "home";
  auto sys = dir_.Path() / "sys";
  // The same icon in two sizes; the check below expects the 48x48 file to be stored, not the 16x16
  // one.
  WriteFile(sys / "icons/hicolor/48x48/apps/editor.png", "png");
  WriteFile(sys / "icons/hicolor/16x16/apps/editor.png", "small png");
  WriteFile(sys / "pixmaps/calc.xpm", "xpm");
  WriteFile(sys / "pixmaps/viewer.xpm", "xpm");  // XPM only: stored, since Pallaster draws XPM
  WriteFile(sys / "applications/viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\nIcon=viewer\nCategories=Graphics;\n");
  WriteFile(sys / "applications/editor.desktop",
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor --open %F\nIcon=editor\n"
            "Categories=Utility;TextEditor;\nPath=/srv\n");
  WriteFile(sys / "applications/calc.desktop",
            "[Desktop Entry]\nType=Application\nName=Calculator\nExec=calc\nIcon=calc\nCategories=Utility;\n");
  WriteFile(sys / "applications/top.desktop",
            "[Desktop Entry]\nType=Application\nName=Top\nExec=top\nTerminal=true\nCategories=System;Monitor;\n");
  WriteFile(sys / "applications/hidden.desktop", "[Desktop Entry]\nType=Application\nName=H\nExec=h\nNoDisplay=true\n");
  WriteFile(sys / "applications/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=http://x\n");
  // The quote is never closed, so this entry cannot be stored. It is passed over and the run still
  // ends with 0.
  WriteFile(sys / "applications/bad.desktop", "[Desktop Entry]\nType=Application\nName=Bad\nExec=\"oops\n");
  WriteFile(sys / "applications/kde/game.desktop",
            "[Desktop Entry]\nType=Application\nName=Mines\nExec=mines -f %u\nCategories=Game;\n");
  // The user's own entry with the same ID hides the system one.
  WriteFile(home / "applications/calc.desktop",
            "[Desktop Entry]\nType=Application\nName=My Calculator\nExec=mycalc\nCategories=Office;\n");
  // The tool inherits these, so it sees the made-up directories instead of the machine's own.
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_DATA_DIRS", sys.c_str(), 1);
  EXPECT_EQ(Tool({"import-desktop"}), 0);
  EXPECT_EQ(Tool({"import-desktop"}), 0);  // a second run adds nothing twice
  // Unset before the first ASSERT, which could return from the test and leave them set for later
  // ones.
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");

  auto c = Contents();
  ASSERT_TRUE(c);
  std::map<std::string, std::vector<ProgramDefinition>> byGroup;
  for (const auto& g : *c) byGroup[g.title] = g.programs;
  // Graphics, Accessories, Office, System Tools and Games. The system's Calculator would be a
  // second program in Accessories, had the user's entry not hidden it.
  EXPECT_EQ(byGroup.size(), 5u);
  ASSERT_EQ(byGroup["Graphics"].size(), 1u);
  EXPECT_EQ(byGroup["Graphics"][0].icon, (sys / "pixmaps/viewer.xpm").string());
  ASSERT_EQ(byGroup["Accessories"].size(), 1u);
  const auto& editor = byGroup["Accessories"][0];
  EXPECT_EQ(editor.title, "Editor");
  EXPECT_EQ(editor.executable, "/usr/bin/editor");
  EXPECT_EQ(editor.parameters, "--open %");
  EXPECT_EQ(editor.directory, "/srv");
  EXPECT_EQ(editor.icon, (sys / "icons/hicolor/48x48/apps/editor.png").string());
  EXPECT_EQ(editor.type, kTypeVantry);
  ASSERT_EQ(byGroup["Office"].size(), 1u);
  EXPECT_EQ(byGroup["Office"][0].title, "My Calculator");
  ASSERT_EQ(byGroup["System Tools"].size(), 1u);
  EXPECT_EQ(byGroup["System Tools"][0].type, kTypeWindowedText);
  // Holds for a bare name and for a full path: top gives 0 = 3 - 3, /usr/bin/top gives 9 = 12 - 3.
  EXPECT_EQ(byGroup["System Tools"][0].executable.value_or("").find("top"), byGroup["System Tools"][0].executable->size() - 3);
  ASSERT_EQ(byGroup["Games"].size(), 1u);
  EXPECT_EQ(byGroup["Games"][0].parameters, "-f %");
  EXPECT_FALSE(byGroup["Games"][0].icon);
}

TEST(DesktopIcons, ResolvedThroughTheThemeAndPixmaps) {
  TempDir dir;
  auto base = dir.Path();
  WriteFile(base / "icons/hicolor/32x32/apps/a.png", "x");
  WriteFile(base / "icons/hicolor/scalable/apps/b.svg", "x");
  WriteFile(base / "pixmaps/c.png", "x");
  setenv("XDG_DATA_DIRS", base.c_str(), 1);
  setenv("XDG_DATA_HOME", (base / "none").c_str(), 1);
  // The index of icons is remembered in this process, so it is dropped after the variables change,
  // and again at the end so that later tests do not see these directories.
  xdg::ForgetIconIndex();
  const std::vector<std::string> all = {".png", ".svg", ".xpm"};
  EXPECT_EQ(xdg::FindIcon("a", 32, 1, all), (base / "icons/hicolor/32x32/apps/a.png").string());
  EXPECT_EQ(xdg::FindIcon("b", 32, 1, all), (base / "icons/hicolor/scalable/apps/b.svg").string());
  // The icon exists as SVG alone, so a caller that takes just PNG gets an empty string.
  EXPECT_EQ(xdg::FindIcon("b", 32, 1, {".png"}), "");
  EXPECT_EQ(xdg::FindIcon("c", 32, 1, all), (base / "pixmaps/c.png").string());
  EXPECT_EQ(xdg::FindIcon((base / "pixmaps/c.png").string(), 32, 1, all), (base / "pixmaps/c.png").string());
  EXPECT_EQ(xdg::FindIcon("missing", 32, 1, all), "");
  EXPECT_EQ(xdg::FindIcon("/no/such/file.png", 32, 1, all), "");
  EXPECT_EQ(xdg::FindIcon("../escape", 32, 1, all), "");
  unsetenv("XDG_DATA_DIRS");
  unsetenv("XDG_DATA_HOME");
  xdg::ForgetIconIndex();
}

TEST_F(ProgramsTool, EarlierDirectoriesHideTheSameEntryInLaterOnes) {
  auto a = dir_.Path() / "a", b = dir_.Path() / "b";
  WriteFile(a / "x.desktop", "[Desktop Entry]\nType=Application\nName=From A\nExec=/bin/a\n");
  WriteFile(b / "x.desktop", "[Desktop Entry]\nType=Application\nName=From B\nExec=/bin/b\n");
  WriteFile(b / "y.desktop", "[Desktop Entry]\nType=Application\nName=Only B\nExec=/bin/y\n");
  // Directory b is named before a, so the order on the command line decides and not the alphabet:
  // x.desktop comes from b, and y.desktop, which a lacks, is added as well.
  ASSERT_EQ(Tool({"import-desktop", "--dir", b.string(), "--dir", a.string()}), 0);
  auto c = Contents();
  ASSERT_TRUE(c);
  ASSERT_EQ(c->size(), 1u);
  std::vector<std::string> titles;
  for (const auto& p : (*c)[0].programs) titles.push_back(*p.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"From B", "Only B"}));
}
