// The program properties dialog, driven through its controls: adding and changing programs, the
// validation messages in their order, the types offered for each kind of executable, the "*"
// command prompt and the check boxes that follow the type.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/program_dialog.h"
#include "dialogs/templates.h"
#include "launch/current_item.h"
#include "model/itemtable.h"
#include "model/refresh.h"
#include "common/context.h"

namespace {

using namespace dialogs_test;
using pallaster::Current;
using pallaster::Starter;

constexpr uint16_t kOk = vantry::DID_OK;

// A DOS header, optionally with a segmented header after it carrying a flags word.
std::string Executable(bool segmented, uint16_t flags = 0) {
  // Offset 0x18 holds 0x40 and offset 60 the position of the next header; both are little-endian
  // fields whose upper bytes stay zero. Without the segmented part, offset 60 stays zero and
  // filler bytes follow, so a reader finds no second signature.
  std::string h(64, '\0');
  h[0] = 'M';
  h[1] = 'Z';
  h[0x18] = 0x40;
  if (!segmented) return h + std::string(64, '\x90');
  h[60] = 64;
  std::string ne(64, '\0');
  ne[0] = 'N';
  ne[1] = 'E';
  // The flags word is stored low byte first at offset 12 of the second header, so 0x8300 becomes
  // 0x00 followed by 0x83.
  ne[12] = static_cast<char>(flags & 0xFF);
  ne[13] = static_cast<char>(flags >> 8);
  return h + ne;
}

// Steps are queued with Then before the command that opens the dialog, because Command returns
// after the modal loop has ended and the steps have to run inside it. Command 102 opens the dialog
// for a new program, 103 for the selected one. Afterwards boxes holds the messages shown and
// leftOpen the dialogs that no step had closed.
class ProgramDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A failed ASSERT inside this lambda leaves the lambda alone; the check of client_ at the end
    // is what stops the set-up when the group has no window.
    WithService([](programs::ProgramListService& s) { ASSERT_TRUE(s.CreateGroup("Tools", 0)); });
    StartWithDrives();
    tools_ = Service().FindGroup("Tools");
    client_ = GroupClient("Tools");
    ASSERT_TRUE(client_);
  }

  // Looks the program up by title in Tools and returns a copy of its definition, or nothing when
  // the service has none for it. The copy does not follow later changes, so tests call this again
  // after an edit.
  std::optional<programs::ProgramDefinition> Stored(const std::string& title) {
    const uint32_t h = Service().FindProgram(tools_, title);
    auto def = Service().Definition(h);
    if (!def) return std::nullopt;
    return *def;
  }

  // Adds a program through the dialog: title, path, then OK.
  void AddThroughDialog(const std::string& title, const std::string& path) {
    Then(Type(pallaster::kProgramTitleField, title));
    Then(Type(pallaster::kProgramPathField, path));
    // Tab leaves the path field, which is when the dialog works out the types to offer; Enter then
    // acts as OK.
    Then(Key(vantry::VK_TAB));
    Then(Key(vantry::VK_NEWLINE, '\r'));
    Command(client_, 102);
  }

  uint32_t tools_ = 0;
  vantry::Hwnd client_ = 0;
};

TEST_F(ProgramDialog, AddingAProgramStoresWhatWasTypedInTheGroup) {
  const std::string exe = WriteFile("bin/edit.sh", "#!/bin/sh\n");
  // Cleared first, so that the comparison at the end shows that adding made the new program the
  // current one.
  Current().program = 0;
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(d.title, "Add Program");
    EXPECT_TRUE(Control(d, pallaster::kProgramTitleField).focused);
  }));
  Then(Type(pallaster::kProgramTitleField, "Editor"));
  Then(Type(pallaster::kProgramPathField, exe));
  Then(Type(pallaster::kProgramParametersField, "-n [File]"));
  Then(Type(pallaster::kProgramDirectoryField, "C:\\"));
  Then(Inspect([](const vantry::DialogInfo& d) {
    // Leaving the path field offered the types of a windowed text program and chose the first.
    EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).items,
              (std::vector<std::string>{"Elvane Windowed", "Elvane Full screen"}));
    EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).selection, 0);
    EXPECT_EQ(Control(d, pallaster::kProgramCloseOnExit).checked, 1);
    EXPECT_TRUE(Control(d, pallaster::kProgramCloseOnExit).enabled);
  }));
  Then(Click(pallaster::kProgramStartMinimized));
  Then(Screenshot("program_add"));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(client_, 102);
  EXPECT_TRUE(leftOpen.empty());
  EXPECT_TRUE(boxes.empty());
  auto def = Stored("Editor");
  ASSERT_TRUE(def);
  // The "?" stands for an absent field. It keeps an absent value distinct from an empty one, which
  // matters where the command prompt is expected as "".
  EXPECT_EQ(def->executable.value_or("?"), exe);
  EXPECT_EQ(def->parameters.value_or("?"), "-n [File]");
  EXPECT_EQ(def->directory.value_or("?"), "C:\\");
  EXPECT_EQ(def->type, programs::kTypeWindowedText);
  // Closing on exit adds no bit: it is the keep-open bit 0x0008 that would be set if the box were
  // cleared. With that box checked and the start minimized, the word is 0x0004 alone.
  EXPECT_EQ(def->position.flags, 0x0004);  // started minimized, window closed on exit
  EXPECT_EQ(Current().program, Service().FindProgram(tools_, "Editor"));
}

TEST_F(ProgramDialog, ValidationShowsItsMessagesInTheFixedOrder) {
  const std::string dll = WriteFile("lib.dll", Executable(true, 0x8000 | 0x0300));
  const std::string script = WriteFile("run.sh", "#!/bin/sh\n");
  // Written for its directory: it makes C:\folder exist, so the case below meets a directory and
  // not a missing path.
  WriteFile("folder/x", "");
  ASSERT_TRUE(AddProgram(tools_, [] {
    programs::ProgramDefinition d;
    d.title = "Taken";
    d.executable = "/bin/true";
    return d;
  }()));
  struct Case {
    const char* title;
    std::string path;
    // The answers are given to the message boxes in the order they appear, and expected lists the
    // identifiers of those boxes. An empty list of answers belongs to a message that merely
    // informs and leaves the dialog up.
    std::vector<uint16_t> answers;
    std::vector<uint16_t> expected;
    bool saved;
  } cases[] = {
      {"", script, {}, {216}, false},
      {"   ", script, {}, {216}, false},                 // blanks only
      {"a\\b", "", {}, {213}, false},                     // the title is checked before the path
      {"Ok", "", {}, {241}, false},
      {"Ok", "   ", {}, {241}, false},
      {"Ok", "*", {pallaster::kBoxCancel}, {243}, false},
      {"Ok", dll, {}, {239}, false},
      {"Ok", "C:\\missing.exe", {pallaster::kBoxNo}, {244}, false},
      {"Ok", "C:\\folder", {pallaster::kBoxCancel}, {244}, false},  // a directory is no program
      {"Taken", script, {}, {213}, false},                // the service refuses a second "Taken"
      {"Missing", "C:\\missing.exe", {pallaster::kBoxYes}, {244}, true},
      {"Prompt", "*", {pallaster::kBoxOk}, {243}, true},
  };
  for (const Case& c : cases) {
    answers.assign(c.answers.begin(), c.answers.end());
    Then(Type(pallaster::kProgramTitleField, c.title));
    Then(Type(pallaster::kProgramPathField, c.path));
    // Moving the focus back to the title leaves the path field, so the dialog has dealt with the
    // path before OK is pressed.
    Then(Focus(pallaster::kProgramTitleField));
    Then(Press(kOk));
    Command(client_, 102);
    EXPECT_EQ(BoxIds(), c.expected) << c.title << " / " << c.path;
    // A refused OK keeps the dialog up, and with no steps left it is counted in leftOpen; an
    // accepted one closes it. So leftOpen is empty exactly in the cases that save.
    EXPECT_EQ(leftOpen.empty(), c.saved) << c.title << " / " << c.path;
    if (c.saved) {
      EXPECT_TRUE(Stored(c.title)) << c.title;
    }
  }
  // The command prompt is stored as an empty executable.
  EXPECT_EQ(Stored("Prompt")->executable.value_or("?"), "");
}

TEST_F(ProgramDialog, TheTypesOfferedFollowTheExecutable) {
  struct Case {
    const char* name;
    // For the missing files the extension decides: .com and .BAT give the DOS types, whatever the
    // case of the letters, and .cmd the text types. A missing .exe tells nothing about its kind,
    // so the whole list is offered with Default chosen.
    std::string content;  // empty: no such file
    std::vector<std::string> version2, version1;
    int preselected;  // in add mode the kind's preferred type is chosen
  } cases[] = {
      {"script.sh", "#!/bin/sh\n", {"Elvane Windowed", "Elvane Full screen"}, {"Elvane Windowed", "Elvane Full screen"}, 0},
      {"full.exe", Executable(true, 0x0100), {"Elvane Full screen"}, {"Elvane Full screen"}, 0},
      {"pm.exe", Executable(true, 0x0300), {"Vantry"}, {"Vantry"}, 0},
      {"bound.exe", Executable(true, 0x0800 | 0x0200),
       {"Elvane Windowed", "Elvane Full screen", "DOS Windowed", "DOS Full screen"},
       {"Elvane Windowed", "Elvane Full screen", "DOS Full screen"}, 0},
      {"dos.exe", Executable(false), {"DOS Windowed", "DOS Full screen"}, {"DOS Full screen"}, 1},
      {"gone.com", "", {"DOS Windowed", "DOS Full screen"}, {"DOS Full screen"}, 1},
      {"gone.BAT", "", {"DOS Windowed", "DOS Full screen"}, {"DOS Full screen"}, 1},
      {"gone.cmd", "", {"Elvane Windowed", "Elvane Full screen"}, {"Elvane Windowed", "Elvane Full screen"}, 0},
      {"lib.dll", Executable(true, 0x8000 | 0x0300),
       {"Default", "Vantry", "Elvane Windowed", "Elvane Full screen", "DOS Windowed", "DOS Full screen"},
       {"Default", "Vantry", "Elvane Windowed", "Elvane Full screen", "DOS Full screen"}, 0},
      {"gone.exe", "",
       {"Default", "Vantry", "Elvane Windowed", "Elvane Full screen", "DOS Windowed", "DOS Full screen"},
       {"Default", "Vantry", "Elvane Windowed", "Elvane Full screen", "DOS Full screen"}, 0},
  };
  for (bool version2 : {true, false}) {
    // The two values select the two columns of expected types; they differ in "DOS Windowed",
    // which the lower one does not offer.
    Starter().systemVersion = version2 ? 0x1400 : 0x0A00;
    for (const Case& c : cases) {
      const std::string path = c.content.empty() ? std::string("C:\\") + c.name : WriteFile(c.name, c.content);
      const auto& expected = version2 ? c.version2 : c.version1;
      // The rows with 1 prefer "DOS Full screen", second after "DOS Windowed". Under the lower
      // version that list has one entry, so the same type sits at index 0: for dos.exe the
      // selection is 1 in the first round and 0 in the second.
      const int preselected = c.preselected && !version2 ? 0 : c.preselected;
      Then(Type(pallaster::kProgramPathField, path));
      Then(Key(vantry::VK_TAB));
      // The references stay valid because Command below runs this step before the iteration ends.
      Then(Inspect([&](const vantry::DialogInfo& d) {
        EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).items, expected) << c.name << " v2 " << version2;
        EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).selection, preselected) << c.name;
      }));
      // Escape ends the dialog without validation, so the missing files raise no question and no
      // program is added.
      Then(Key(vantry::VK_ESC));
      Command(client_, 102);
      EXPECT_TRUE(leftOpen.empty());
    }
  }
  // "*" and an empty path.
  Then(Type(pallaster::kProgramPathField, "*"));
  Then(Key(vantry::VK_TAB));
  Then(Inspect([](const vantry::DialogInfo& d) {
    // The loop's last round left the lower system version set, so this list is checked under that
    // one; the text types are the same in both.
    EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).items,
              (std::vector<std::string>{"Elvane Windowed", "Elvane Full screen"}));
  }));
  Then(Key(vantry::VK_ESC));
  Command(client_, 102);
}

TEST_F(ProgramDialog, TheCommandPromptIsShownAsAnAsteriskAndNotAskedAboutAgain) {
  AddThroughDialog("Shell", "*");
  EXPECT_EQ(BoxIds(), std::vector<uint16_t>{243});
  ASSERT_TRUE(Stored("Shell"));
  EXPECT_EQ(Stored("Shell")->executable.value_or("?"), "");
  // Lets the group window take in the new program, so that it can be selected by its title.
  Idle();
  Select(client_, "Shell");
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(d.title, "Properties");
    EXPECT_EQ(Control(d, pallaster::kProgramPathField).text, "*");
    EXPECT_EQ(Control(d, pallaster::kProgramTitleField).text, "Shell");
  }));
  Then(Screenshot("program_change"));
  Then(Type(pallaster::kProgramParametersField, "/k ls"));
  Then(Press(kOk));
  Command(client_, 103);
  // The path still reads "*", yet saving does not bring message 243 as adding did. The asterisk is
  // turned back into an empty executable on the way to the service.
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(leftOpen.empty());
  EXPECT_EQ(Stored("Shell")->parameters.value_or("?"), "/k ls");
  EXPECT_EQ(Stored("Shell")->executable.value_or("?"), "");
}

TEST_F(ProgramDialog, TheCheckBoxesFollowTheChosenType) {
  const std::string exe = WriteFile("bound.exe", Executable(true, 0x0800 | 0x0200));
  // "DOS Windowed" is not offered below this version, and the rows need all four types that this
  // bound executable gives.
  Starter().systemVersion = 0x1400;
  struct Row {
    const char* type;
    bool minimizable, closable;
  } rows[] = {
      {"Elvane Full screen", false, false},
      {"Elvane Windowed", true, true},
      {"DOS Full screen", false, false},
      {"DOS Windowed", true, true},
  };
  Then(Type(pallaster::kProgramPathField, exe));
  Then(Key(vantry::VK_TAB));
  // The rows alternate between full screen and windowed, starting with the type that is not
  // preselected, so every Choose has to switch both check boxes over.
  for (const Row& r : rows) {
    Then(Choose(pallaster::kProgramTypeBox, r.type));
    // The steps run in the Command after this loop, so each carries its own copy of its row.
    Then(Inspect([r](const vantry::DialogInfo& d) {
      EXPECT_EQ(Control(d, pallaster::kProgramStartMinimized).enabled, r.minimizable) << r.type;
      EXPECT_EQ(Control(d, pallaster::kProgramCloseOnExit).enabled, r.closable) << r.type;
      EXPECT_EQ(Control(d, pallaster::kProgramStartMinimized).checked, 0) << r.type;
      // Close on exit is cleared when it is disabled and checked again when a windowed type brings
      // it back; start minimized stays clear throughout.
      EXPECT_EQ(Control(d, pallaster::kProgramCloseOnExit).checked, r.closable ? 1 : 0) << r.type;
    }));
    Then(Screenshot(std::string("program_type_") + r.type));
  }
  Then(Key(vantry::VK_ESC));
  Command(client_, 102);
  EXPECT_TRUE(leftOpen.empty());
}

TEST_F(ProgramDialog, ChangingKeepsAStillOfferedTypeAndCancelChangesNothing) {
  const std::string bound = WriteFile("bound.exe", Executable(true, 0x0800 | 0x0200));
  const std::string pm = WriteFile("pm.exe", Executable(true, 0x0300));
  programs::ProgramDefinition def;
  def.title = "Tool";
  def.executable = bound;
  // Deliberately not the preferred type: a new program with this file would get "Elvane Windowed",
  // so seeing full screen proves that the stored type won.
  def.type = programs::kTypeFullScreenText;
  def.position.flags = 0x0008;
  const uint32_t h = AddProgram(tools_, def);
  ASSERT_TRUE(h);
  Idle();
  Select(client_, "Tool");
  const programs::ProgramDefinition before = *Service().Definition(h);
  // The stored type stays chosen while it is offered; a path that no longer offers it gets the
  // path's preferred type.
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).text, "Elvane Full screen");
  }));
  // The trailing blank changes the text but not the file, so the path is looked at again and still
  // offers the stored type.
  Then(Type(pallaster::kProgramPathField, bound + " "));
  Then(Key(vantry::VK_TAB));
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).text, "Elvane Full screen");
  }));
  Then(Type(pallaster::kProgramPathField, pm));
  // Typing in the title also takes the focus from the path, so no Tab is needed before the type is
  // inspected.
  Then(Type(pallaster::kProgramTitleField, "Renamed"));
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Control(d, pallaster::kProgramTypeBox).text, "Vantry");
  }));
  Then(Key(vantry::VK_ESC));
  Command(client_, 103);
  EXPECT_TRUE(leftOpen.empty());
  // The whole definition is compared, so a field written before the cancel would show up here.
  EXPECT_EQ(*Service().Definition(h), before);
  // The same edits with OK are stored, the flags word keeping its keep-open bit.
  Then(Type(pallaster::kProgramPathField, pm));
  Then(Type(pallaster::kProgramTitleField, "Renamed"));
  Then(Press(kOk));
  Command(client_, 103);
  // The handle stays good across the renaming, so the program is found without its new title.
  auto changed = Service().Definition(h);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->title.value_or("?"), "Renamed");
  EXPECT_EQ(changed->executable.value_or("?"), pm);
  EXPECT_EQ(changed->type, programs::kTypeVantry);
  EXPECT_EQ(changed->position.flags, 0x0008);
}

TEST_F(ProgramDialog, ChangingToATitleTakenInTheGroupIsRefused) {
  for (const char* t : {"One", "Two"}) {
    programs::ProgramDefinition d;
    d.title = t;
    d.executable = "/bin/true";
    ASSERT_TRUE(AddProgram(tools_, d));
  }
  Idle();
  Select(client_, "Two");
  Then(Type(pallaster::kProgramTitleField, "One"));
  Then(Press(kOk));
  // The first OK is refused with 214 because "One" belongs to another program, and the dialog
  // stays up for a second try. The backslash then brings 213, the message that adding a taken
  // title also gives.
  Then(Type(pallaster::kProgramTitleField, "Two\\x"));
  Then(Press(kOk));
  Command(client_, 103);
  EXPECT_EQ(BoxIds(), (std::vector<uint16_t>{214, 213}));
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kProgramDialog});
  EXPECT_TRUE(Stored("Two"));
}

TEST_F(ProgramDialog, AProposedPathFillsThePathTheTitleAndThePreferredType) {
  const std::string exe = WriteFile("bin/edit.sh", "#!/bin/sh\n");
  // The title is the part after the last slash, or the whole text when there is none.
  struct Case {
    std::string proposed, title;
  } cases[] = {{exe, "edit.sh"}, {"/usr/bin/frob", "frob"}, {"plain", "plain"}};
  const vantry::Hwnd frame = vantry::QueryWindow(client_, vantry::Relation::Parent);
  for (const Case& c : cases) {
    Then(Inspect([&](const vantry::DialogInfo& d) {
      EXPECT_EQ(d.title, "Add Program");
      EXPECT_EQ(Control(d, pallaster::kProgramPathField).text, c.proposed);
      EXPECT_EQ(Control(d, pallaster::kProgramTitleField).text, c.title);
    }));
    Then(Press(kOk));
    answers = {pallaster::kBoxYes};  // keep a path that does not exist
    Current().program = 0;
    // The request holds a bare pointer into c.proposed, which outlives the modal loop.
    pallaster::ProgramDialogRequest request{0, {}, c.proposed.c_str(), 102};
    uint32_t result = 0;
    RunModal([&] {
      // The dialog is opened directly here, not through a command of the group window, so the
      // group that receives the program has to be set by hand.
      Current().group = tools_;
      result = vantry::DlgBox(vantry::kDesktop, frame, pallaster::CHANGEPROGRAMDLGPROC, pallaster::kProgramDialog,
                              reinterpret_cast<vantry::MParam>(&request));
    });
    EXPECT_EQ(result, 1u);
    const uint32_t added = Service().FindProgram(tools_, c.title);
    EXPECT_EQ(Current().program, added) << c.title;
    ASSERT_TRUE(added);
    // A script offers the windowed types and is preselected as one; a missing file gets Default.
    EXPECT_EQ(Service().Definition(added)->type,
              c.proposed == exe ? programs::kTypeWindowedText : programs::kTypeDefault);
  }
}

// Gives each item a kept icon, so that IconOf can tell later whether that icon still exists.
uint32_t OwnIcon(const pallaster::ItemEntry&, std::span<uint8_t>) { return pallaster::KeepIcon(pallaster::ProgramPointer(3)); }

TEST_F(ProgramDialog, ChangingDiscardsTheProgramsIconForTheViewsToBuildAgain) {
  pallaster::SetIconFinder(&OwnIcon);
  programs::ProgramDefinition d;
  d.title = "Clock";
  d.executable = "/bin/true";
  ASSERT_TRUE(AddProgram(tools_, d));
  Select(client_, "Clock");
  const int i = WaitForItem(client_, "Clock");
  // The icon's number is noted before the change. Afterwards it must no longer lead to an icon,
  // even though just the parameters were edited.
  const uint32_t icon = pallaster::TableOfClient(client_)->Entry(i).icon;
  ASSERT_TRUE(icon);
  ASSERT_TRUE(pallaster::IconOf(icon));
  Then(Type(pallaster::kProgramParametersField, "-d"));
  Then(Press(kOk));
  Command(client_, 103);
  EXPECT_TRUE(leftOpen.empty());
  EXPECT_FALSE(pallaster::IconOf(icon));
}

TEST_F(ProgramDialog, AProgramThatIsGoneEndsTheDialogWithMessage231) {
  programs::ProgramDefinition d;
  d.title = "Gone";
  d.executable = "/bin/true";
  const uint32_t h = AddProgram(tools_, d);
  ASSERT_TRUE(h);
  Select(client_, "Gone");
  // Removed behind the window's back: its table still shows the program when the command comes.
  ASSERT_TRUE(Service().RemoveProgram(h));
  Command(client_, 103);
  EXPECT_EQ(BoxIds(), std::vector<uint16_t>{231});
  ASSERT_FALSE(boxes.empty());
  // The service no longer knows the program, so the title in the message comes from the window's
  // table.
  EXPECT_EQ(boxes[0].text, "Cannot find program information for Gone.  The file INI is corrupted.  (VYV4021)");
  EXPECT_TRUE(leftOpen.empty());
}

}  // namespace

namespace {

// A program the desktop's applications gave becomes its user's when the dialog changes it: the
// next sync leaves it as the user left it, while one the dialog did not touch follows its file.
TEST_F(ProgramDialog, AProgramChangedHereIsLeftAloneByTheDesktopSync) {
  // The identifier ties a definition to its source from one sync to the next. Group, type and
  // executable are fixed, so the second sync differs from the first in the parameters alone.
  auto fromFile = [](const std::string& id, const std::string& title, const std::string& parameters) {
    programs::ProgramListService::Sourced s;
    s.source = id;
    s.group = "Tools";
    s.definition.type = programs::kTypeVantry;
    s.definition.title = title;
    s.definition.executable = "/bin/true";
    s.definition.parameters = parameters;
    return s;
  };
  auto counts = Service().SyncSources({fromFile("edit.desktop", "Editor", "--a %"), fromFile("view.desktop", "Viewer", "-1")});
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->added, 2u);
  Idle();
  Select(client_, "Editor");
  Then(Type(pallaster::kProgramParametersField, "--mine %"));
  Then(Press(kOk));
  Command(client_, 103);
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(Stored("Editor")->parameters.value_or("?"), "--mine %");

  counts = Service().SyncSources({fromFile("edit.desktop", "Editor", "--b %"), fromFile("view.desktop", "Viewer", "-2")});
  ASSERT_TRUE(counts);
  // Both sources bring new parameters, but Editor was changed in the dialog and is counted under
  // users, keeping "--mine %". Viewer was not touched and is the one update, going from "-1" to
  // "-2".
  EXPECT_EQ(counts->users, 1u);
  EXPECT_EQ(counts->updated, 1u);
  EXPECT_EQ(Stored("Editor")->parameters.value_or("?"), "--mine %");
  EXPECT_EQ(Stored("Viewer")->parameters.value_or("?"), "-2");
}

}  // namespace
