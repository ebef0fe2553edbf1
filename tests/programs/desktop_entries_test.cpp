// The desktop's applications: crafted Desktop Entry files through the one reader, into programs,
// and the sync that keeps the list in line with them.
#include <cstdlib>
#include <fstream>
#include <map>

#include "programs/desktop.h"
#include "service_test_support.h"
#include "xdg/xdg.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Creates the folders above the file, so "kde/tool.desktop" needs no setup, and replaces an
// existing file, which the sync tests rely on to change an entry.
void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Sets environment variables for one test and puts them back after it.
class Env {
 public:
  void Set(const char* name, const char* value) {
    // Only the first Set of a name saves the old value. LC_ALL is set twice in one test; saving
    // again would put back the test's own value.
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      // Copied into a string because a later setenv may invalidate what getenv returned. An empty
      // optional means the variable was unset, which is not the same as set to "".
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Env() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The keys must end with a newline, because callers append further groups, such as [Desktop Action
// new], directly behind them.
std::string Entry(const std::string& keys) { return "[Desktop Entry]\nType=Application\n" + keys; }

}  // namespace

TEST(DesktopEntries, CraftedFilesGiveTheExpectedApplications) {
  TempDir dir;
  const fs::path a = dir.Path() / "a", b = dir.Path() / "b";
  // Locale: lang_COUNTRY before lang@MODIFIER before lang; the encoding never counts.
  WriteFile(a / "loc1.desktop", Entry("Name=Plain\nName[de_DE]=Land\nName[de@euro]=Mod\nName[de]=Sprache\nExec=l1\n"
                                      "Comment=c\nComment[de]=k\nKeywords=a;b;\nKeywords[de]=x\\;y;z;\n"));
  // The locale below is de_DE without a modifier, so Name[de@euro] does not match and the choice
  // falls to Name[de], "Sprache".
  WriteFile(a / "loc2.desktop", Entry("Name=Plain\nName[de@euro]=Mod\nName[de]=Sprache\nExec=l2\n"));
  // Each key falls back by itself: there is no German Name, so "Plain" is used and not the French
  // one, while GenericName still comes from its [de] line.
  WriteFile(a / "loc3.desktop", Entry("Name=Plain\nName[fr]=Francais\nGenericName[de]=Allgemein\nExec=l3\n"));
  // Field codes and quoting.
  WriteFile(a / "codes.desktop", Entry("Name=Codes\nIcon=codes-icon\nExec=run %i --name=%c %k \"a \\\\\"b\\\\\" \\\\$c\" 100%%\n"));
  // A file code inside a word leaves the rest of the word standing: "--file=" with filesWord 1.
  WriteFile(a / "files.desktop", Entry("Name=Files\nExec=view --file=%f\n"));
  // Without an Icon key %i gives no words at all, not an empty one, so the empty word left by %U
  // is at index 1.
  WriteFile(a / "noicon.desktop", Entry("Name=No Icon\nExec=run %i %U\n"));
  // TryExec, Hidden, NoDisplay, the current desktop, not an application.
  WriteFile(a / "tryexec-missing.desktop", Entry("Name=Gone\nTryExec=/no/such/program\nExec=gone\n"));
  // A bare name is looked up on PATH, so this entry needs a sh there.
  WriteFile(a / "tryexec-found.desktop", Entry("Name=Here\nTryExec=sh\nExec=here\n"));
  WriteFile(a / "xfce-only.desktop", Entry("Name=Run Program...\nOnlyShowIn=XFCE;\nExec=xfrun\n"));
  WriteFile(a / "gnome-too.desktop", Entry("Name=Both\nOnlyShowIn=XFCE;GNOME;\nExec=both\n"));
  WriteFile(a / "not-gnome.desktop", Entry("Name=Not Here\nNotShowIn=GNOME;\nExec=nope\n"));
  WriteFile(a / "nodisplay.desktop", Entry("Name=Quiet\nNoDisplay=true\nExec=quiet\n"));
  // Written without Entry(), which would put Type=Application in front.
  WriteFile(a / "link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=http://x\n");
  // Actions: each a program of its own; an action without its group is not there.
  WriteFile(a / "browser.desktop",
            Entry("Name=Browser\nExec=browser %u\nIcon=web\nTerminal=true\nPath=/srv\nCategories=Network;\n"
                  "Actions=new;private;missing;\n") +
                "[Desktop Action new]\nName=New Window\nName[de]=Neues Fenster\nExec=browser --new\n"
                "[Desktop Action private]\nName=Private\nExec=browser --private %i\nIcon=private\n");
  // Shadowing: a hidden entry hides the later one of the same id; ids are paths with '-'.
  WriteFile(a / "shadow.desktop", Entry("Name=Hidden\nHidden=true\nExec=h\n"));
  // Shadowed files are not counted as skipped, nor is the action without a group. The six skipped
  // are tryexec-missing, xfce-only, not-gnome, nodisplay, link and a/shadow.
  WriteFile(b / "shadow.desktop", Entry("Name=Shadowed\nExec=s\n"));
  // The subfolder becomes part of the id, kde-tool.desktop, the same as the file in b. Folder a is
  // scanned first, so Tool A wins.
  WriteFile(a / "kde/tool.desktop", Entry("Name=Tool A\nExec=ta\n"));
  WriteFile(b / "kde-tool.desktop", Entry("Name=Tool B\nExec=tb\n"));
  WriteFile(b / "only-b.desktop", Entry("Name=Only B\nExec=ob\n"));

  xdg::ScanOptions options;
  options.locales = xdg::LocaleVariants("de_DE.UTF-8");
  options.desktops = {"GNOME"};
  const xdg::ApplicationScan scan = xdg::ScanApplications({a, b}, options);

  struct Expected {
    std::string id, action, name;
    std::vector<std::string> argv;
    // Index in argv of the word that takes the files; -1 when the command takes none.
    int filesWord = -1;
  };
  // %k expands to the entry's own path. The quoted argument in that file is unescaped twice: the
  // file's \\" becomes \" as a string value, then " by the quoting rules of Exec, which gives a
  // "b" $c.
  const std::string loc = (a / "codes.desktop").string();
  // The order is part of the test: folder a sorted by id, then what only b has, with actions right
  // after their application in the order of the Actions key. The checks below use these positions,
  // so a new entry in the middle shifts them.
  const std::vector<Expected> expected = {
      {"browser.desktop", "", "Browser", {"browser", ""}, 1},
      {"browser.desktop", "new", "Browser \u2013 Neues Fenster", {"browser", "--new"}},
      {"browser.desktop", "private", "Browser \u2013 Private", {"browser", "--private", "--icon", "private"}},
      {"codes.desktop", "", "Codes", {"run", "--icon", "codes-icon", "--name=Codes", loc, "a \"b\" $c", "100%"}},
      {"files.desktop", "", "Files", {"view", "--file="}, 1},
      {"gnome-too.desktop", "", "Both", {"both"}},
      {"kde-tool.desktop", "", "Tool A", {"ta"}},
      {"loc1.desktop", "", "Land", {"l1"}},
      {"loc2.desktop", "", "Sprache", {"l2"}},
      {"loc3.desktop", "", "Plain", {"l3"}},
      {"noicon.desktop", "", "No Icon", {"run", ""}, 1},
      {"tryexec-found.desktop", "", "Here", {"here"}},
      {"only-b.desktop", "", "Only B", {"ob"}},
  };
  // Must stop the test on a mismatch, since the loop and the checks after it index the scan by
  // position.
  ASSERT_EQ(scan.applications.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const xdg::Application& got = scan.applications[i];
    const Expected& want = expected[i];
    EXPECT_EQ(got.id, want.id) << i;
    EXPECT_EQ(got.action, want.action) << want.id;
    EXPECT_EQ(got.name, want.name) << want.id;
    EXPECT_EQ(got.command.argv, want.argv) << want.id;
    EXPECT_EQ(got.command.filesWord, want.filesWord) << want.id;
  }
  EXPECT_EQ(scan.applications[7].comment, "k");
  // The escaped semicolon stays inside its keyword, and the closing one adds no empty keyword.
  EXPECT_EQ(scan.applications[7].keywords, (std::vector<std::string>{"x;y", "z"}));
  EXPECT_EQ(scan.applications[9].genericName, "Allgemein");
  EXPECT_TRUE(scan.applications[0].terminal);
  // The action has no Path of its own and takes the application's. It does the same with the icon
  // unless it names one: "private" keeps its own, "new" gets "web".
  EXPECT_EQ(scan.applications[2].path, "/srv");
  EXPECT_EQ(scan.applications[2].icon, "private");
  EXPECT_EQ(scan.applications[1].icon, "web");
  // Everything left out says why: TryExec, OnlyShowIn, NotShowIn, NoDisplay, Link, Hidden.
  EXPECT_EQ(scan.skipped.size(), 6u);

  // Into programs: the literal percent cannot be stored; the rest become definitions.
  std::string why;
  // This command holds the argument "100%". In stored parameters a percent sign marks the place of
  // the files, so a literal one would be read as that mark.
  EXPECT_FALSE(programs::DefinitionFor(scan.applications[3], &why));
  EXPECT_NE(why.find("percent"), std::string::npos);
  auto browser = programs::DefinitionFor(scan.applications[0], &why);
  ASSERT_TRUE(browser) << why;
  EXPECT_EQ(browser->type, programs::kTypeWindowedText);
  // The empty word at filesWord is stored as "%". For files.desktop the mark goes behind the text
  // already in the word: "--file=" becomes "--file=%".
  EXPECT_EQ(browser->parameters, "%");
  EXPECT_EQ(browser->directory, "/srv");
  auto files = programs::DefinitionFor(scan.applications[4], &why);
  ASSERT_TRUE(files) << why;
  EXPECT_EQ(files->parameters, "--file=%");
  EXPECT_EQ(files->type, programs::kTypeVantry);
  auto noIcon = programs::DefinitionFor(scan.applications[10], &why);
  ASSERT_TRUE(noIcon) << why;
  EXPECT_FALSE(noIcon->icon);
  EXPECT_EQ(noIcon->parameters, "%");
}

TEST(DesktopEntries, LocaleNamesFollowTheEnvironment) {
  Env env;
  // LC_ALL takes precedence over LC_MESSAGES, so one inherited from the caller would decide the
  // result.
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", "sr_RS.UTF-8@latin");
  env.Set("LANG", "en_US.UTF-8");
  env.Set("LANGUAGE", nullptr);
  // LC_MESSAGES wins over LANG, so no English name appears. The encoding is dropped, and the names
  // run from country with modifier down to the bare language.
  EXPECT_EQ(xdg::LocaleNames(), (std::vector<std::string>{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
  // LANGUAGE goes in front of the names from LC_MESSAGES and does not replace them.
  env.Set("LANGUAGE", "pt_BR:pt");
  EXPECT_EQ(xdg::LocaleNames(),
            (std::vector<std::string>{"pt_BR", "pt", "sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
  // The C locale means no translation, even though LANGUAGE is still set.
  env.Set("LC_ALL", "C");
  EXPECT_TRUE(xdg::LocaleNames().empty());
}

// Each test gets its own profile and an "apps" folder of entries. Tests write files with Entry(),
// call Sync() and compare the groups by title.
class DesktopSync : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the data folders at a path that does not exist, so that lookups through these
    // variables find nothing installed on the machine.
    env_.Set("XDG_DATA_HOME", (dir_.Path() / "none").c_str());
    env_.Set("XDG_DATA_DIRS", (dir_.Path() / "none").c_str());
    env_.Set("XDG_CURRENT_DESKTOP", nullptr);
    env_.Set("LC_ALL", "C");
    xdg::ForgetIconIndex();
    o_ = OpenAt(dir_.File("profile.db"));
  }
  void Entry(const std::string& name, const std::string& keys) {
    // The member hides the free function of the same name, hence the leading ::.
    WriteFile(dir_.Path() / "apps" / name, ::Entry(keys));
  }
  // Passes everything found in one call, because a program missing from the list counts as gone. A
  // failed sync is recorded as a test failure and gives zero counts.
  ProgramListService::SyncCounts Sync() {
    auto found = programs::FindDesktopPrograms({dir_.Path() / "apps"});
    auto synced = o_.service->SyncSources(found.programs);
    EXPECT_TRUE(synced);
    return synced.ValueOr({});
  }
  // Keyed by title, so the order of the groups is lost, but the programs keep their order within
  // each group.
  std::map<std::string, std::vector<ProgramDefinition>> Groups() {
    std::map<std::string, std::vector<ProgramDefinition>> out;
    const auto snapshot = o_.service->Snapshot();
    EXPECT_TRUE(snapshot);
    if (snapshot)
      for (const auto& g : *snapshot) out[g.title] = g.programs;
    return out;
  }
  std::vector<std::string> Titles(const std::string& group) {
    std::vector<std::string> out;
    auto groups = Groups();
    // A missing group gives an empty list here, just like an empty one; only Groups().size() tells
    // them apart.
    for (const auto& p : groups[group]) out.push_back(*p.title);
    return out;
  }
  // Members are destroyed in reverse order: the profile closes first, then its folder is removed,
  // then the environment comes back.
  Env env_;
  TempDir dir_;
  Opened o_;
};

TEST_F(DesktopSync, AddsUpdatesAndRemovesWhatComesFromFilesAndLeavesTheUsersAlone) {
  Entry("edit.desktop", "Name=Editor\nExec=/bin/ed %F\nCategories=Utility;\n");
  Entry("calc.desktop", "Name=Calculator\nExec=/bin/calc\nCategories=Utility;\n");
  Entry("web.desktop", "Name=Web\nExec=/bin/web %u\nCategories=Network;\nActions=new;\n"
                       "[Desktop Action new]\nName=New Window\nExec=/bin/web --new\n");
  auto c = Sync();
  // Three entries and one action, which counts as a program of its own.
  EXPECT_EQ(c.added, 4u);
  EXPECT_EQ(Titles("Accessories"), (std::vector<std::string>{"Calculator", "Editor"}));
  EXPECT_EQ(Titles("Internet"), (std::vector<std::string>{"Web", "Web \u2013 New Window"}));
  // A hand-made program and a hand-made group.
  const ProgramHandle mine = o_.service->CreateGroup("Mine", 0).ValueOr(0);
  ASSERT_NE(o_.service->AddProgram(Details(Program("Own")), mine).ValueOr(0), kNoHandle);
  ASSERT_NE(o_.service->AddProgram(Details(Program("Clock")), o_.service->FindGroup("Accessories")).ValueOr(0), kNoHandle);

  // Again with nothing changed: nothing to do.
  c = Sync();
  EXPECT_EQ(c.added + c.updated + c.removed, 0u);
  EXPECT_EQ(c.unchanged, 4u);

  // An entry added, one changed (renamed, new command), one gone.
  Entry("clock.desktop", "Name=Clock\nExec=/bin/clock\nCategories=Utility;\n");  // the user's title
  Entry("term.desktop", "Name=Terminal\nExec=/bin/term\nCategories=System;\n");
  // Same file name, so the same program: the new title and command count as an update, not as a
  // removal and an addition.
  Entry("edit.desktop", "Name=Text Editor\nExec=/bin/ed2 --new %F\nPath=/tmp\nCategories=Utility;\n");
  fs::remove(dir_.Path() / "apps/calc.desktop");
  c = Sync();
  EXPECT_EQ(c.added, 1u);
  EXPECT_EQ(c.updated, 1u);
  EXPECT_EQ(c.removed, 1u);
  EXPECT_EQ(c.skipped.size(), 1u);  // "Clock" is the user's, in the same group
  // The renamed editor keeps its place ahead of the user's Clock; it is not moved to the end.
  EXPECT_EQ(Titles("Accessories"), (std::vector<std::string>{"Text Editor", "Clock"}));
  EXPECT_EQ(Titles("System Tools"), (std::vector<std::string>{"Terminal"}));
  EXPECT_EQ(Titles("Mine"), (std::vector<std::string>{"Own"}));
  const ProgramDefinition editor = Groups()["Accessories"][0];
  EXPECT_EQ(editor.executable, "/bin/ed2");
  EXPECT_EQ(editor.parameters, "--new %");
  EXPECT_EQ(editor.directory, "/tmp");

  // The user changes the editor (as the Program Properties dialog does) and removes the action:
  // the files no longer speak for either.
  const ProgramHandle acc = o_.service->FindGroup("Accessories");
  const ProgramHandle ed = o_.service->FindProgram(acc, "Text Editor");
  ASSERT_TRUE(o_.service->SourceOf(ed));
  ProgramDefinition changed = editor;
  changed.parameters = "--mine %";
  ASSERT_TRUE(o_.service->ChangeProgram(ed, Details(changed)));
  EXPECT_FALSE(o_.service->SourceOf(ed));
  // web.desktop still lists this action, so the next sync has to remember the removal or it would
  // add the program again.
  ASSERT_TRUE(o_.service->RemoveProgram(o_.service->FindProgram(o_.service->FindGroup("Internet"), "Web \u2013 New Window")));
  Entry("edit.desktop", "Name=Editor 3\nExec=/bin/ed3\nCategories=Utility;\n");
  c = Sync();
  // The edited editor and the removed action. Both still have their files, but neither is touched.
  EXPECT_EQ(c.users, 2u);
  EXPECT_EQ(c.added + c.updated + c.removed, 0u);
  EXPECT_EQ(Groups()["Accessories"][0].parameters, "--mine %");
  EXPECT_EQ(Titles("Internet"), (std::vector<std::string>{"Web"}));

  // A position change is not the user's taking over.
  const ProgramHandle term = o_.service->FindProgram(o_.service->FindGroup("System Tools"), "Terminal");
  ProgramDefinition moved = *o_.service->Definition(term);
  moved.position.x = 40;
  ASSERT_TRUE(o_.service->ChangeProgram(term, Details(moved)));
  EXPECT_TRUE(o_.service->SourceOf(term));

  // Every entry gone: what came from files goes, the user's programs and every group stay.
  fs::remove_all(dir_.Path() / "apps");
  c = Sync();
  EXPECT_EQ(c.removed, 2u);  // Web and Terminal
  auto groups = Groups();
  // Accessories, Internet, System Tools and Mine; a group made by the sync stays even when it is
  // left empty.
  EXPECT_EQ(groups.size(), 4u);
  EXPECT_EQ(Titles("Accessories"), (std::vector<std::string>{"Text Editor", "Clock"}));
  EXPECT_TRUE(groups["Internet"].empty());
}

TEST_F(DesktopSync, AFailedSyncChangesNothing) {
  Entry("a.desktop", "Name=A\nExec=/bin/a\n");
  Sync();
  Entry("b.desktop", "Name=B\nExec=/bin/b\n");
  // Scanned before the lock is taken, so only SyncSources can fail below.
  auto found = programs::FindDesktopPrograms({dir_.Path() / "apps"});
  // A second connection holds the write lock: the sync fails as a whole.
  profile::OpenOptions quick;
  // Keeps the wait for the lock short, as the sync is expected to run into it.
  quick.busyTimeoutMs = 50;
  auto other = OpenAt(dir_.File("profile.db"), quick);
  ASSERT_TRUE(other.service->Lock());
  auto mine = OpenAt(dir_.File("profile.db"), quick);
  EXPECT_EQ(mine.service->SyncSources(found.programs).Failure(), Error::StoreFailed);
  ASSERT_TRUE(other.service->Unlock());
  // B was in the scan but must not appear, and A from the first sync must still be there.
  EXPECT_EQ(Titles("Other"), (std::vector<std::string>{"A"}));
}
