// The copy program dialog: the list of target groups, copying with and without a new title, and a
// copy the program list refuses.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/templates.h"
#include "common/context.h"

namespace {

using namespace dialogs_test;
using pallaster::Starter;

// The groups are created out of alphabetical order and one of them is protected, so a list that is
// neither sorted nor filtered would show.
class CopyDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WithService([](programs::ProgramListService& s) {
      const auto tools = s.CreateGroup("Tools", 0).ValueOr(0);
      ASSERT_TRUE(tools);
      programs::ProgramDefinition def;
      def.title = "Editor";
      def.executable = "/bin/true";
      def.parameters = "-x";
      def.type = programs::kTypeWindowedText;
      // DetailsSize gives the length for this definition, and the buffer must have it before
      // WriteDetails fills it.
      std::vector<uint8_t> b(programs::DetailsSize(def));
      programs::WriteDetails(def, b);
      ASSERT_TRUE(s.AddProgram(b, tools));
      ASSERT_TRUE(s.CreateGroup("Archive", 0));
      const auto locked = s.CreateGroup("Locked", 0).ValueOr(0);
      ASSERT_TRUE(s.SetFlags(locked, programs::kFlagProtected));
      ASSERT_TRUE(s.CreateGroup("Base", 0));
    });
    StartWithDrives();
    tools_ = Service().FindGroup("Tools");
    client_ = GroupClient("Tools");
    ASSERT_TRUE(client_);
    Select(client_, "Editor");
  }

  uint32_t tools_ = 0;
  vantry::Hwnd client_ = 0;
};

TEST_F(CopyDialog, TheListIsSortedWithoutProtectedGroupsAndStartsOnTheSourcesGroup) {
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(d.title, "Copy Program");
    EXPECT_EQ(Control(d, pallaster::kCopyHeading).text, "Copy Editor to (select a group):");
    const auto& list = Control(d, pallaster::kCopyGroupList);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Archive", "Base", "Tools"}));
    // Counted from 0, so 2 is Tools, the group the program is copied from.
    EXPECT_EQ(list.selection, 2);
  }));
  Then(Screenshot("copy_program"));
  Then(Press(vantry::DID_CANCEL));
  Command(client_, 105);
  EXPECT_TRUE(leftOpen.empty());
  // Cancel must not have copied anything into the group at the top of the list.
  EXPECT_EQ(Service().QueryTitles(Service().FindGroup("Archive"), {}).ValueOr({}).count, 0u);
}

TEST_F(CopyDialog, CopiesIntoTheChosenGroupUnderTheOldOrANewTitle) {
  // Taken before the first copy, as the measure for all of them.
  const auto source = *Service().Definition(Service().FindProgram(tools_, "Editor"));
  struct Case {
    const char* group;
    const char* typed;
    const char* stored;
  } cases[] = {{"Archive", "", "Editor"}, {"Base", "My editor", "My editor"}, {"Base", "  ", "  "}};
  // An empty field keeps the old title, while two blanks count as a title and are stored
  // untrimmed. The last two rows share the group Base, which works because their titles differ.
  for (const Case& c : cases) {
    Then(Choose(pallaster::kCopyGroupList, c.group));
    Then(Type(pallaster::kCopyNewTitle, c.typed));
    Then(Key(vantry::VK_NEWLINE, '\r'));
    Command(client_, 105);
    EXPECT_TRUE(boxes.empty()) << c.typed;
    EXPECT_TRUE(leftOpen.empty()) << c.typed;
    // The handle is 0 if the group has no program of that title, so a copy stored under another
    // title stops the test here.
    const uint32_t h = Service().FindProgram(Service().FindGroup(c.group), c.stored);
    ASSERT_TRUE(h) << c.stored;
    const programs::ProgramDefinition copy = *Service().Definition(h);
    EXPECT_EQ(copy.title.value_or("?"), c.stored);
    EXPECT_EQ(copy.executable, source.executable);
    EXPECT_EQ(copy.parameters, source.parameters);
    EXPECT_EQ(copy.type, source.type);
    EXPECT_EQ(copy.position, source.position);
  }
}

// The first OK is refused with message box 215, the dialog is found still visible, and a second OK
// with "Editor 2" goes through, all within a single command.
TEST_F(CopyDialog, ARefusedCopyKeepsTheDialogOpenForAnotherTitle) {
  // Into its own group under its own title: the group already has an "Editor".
  Then(Press(vantry::DID_OK));
  Then(Inspect([](const vantry::DialogInfo& d) { EXPECT_TRUE(d.visible); }));
  Then(Type(pallaster::kCopyNewTitle, "Editor 2"));
  Then(Press(vantry::DID_OK));
  Command(client_, 105);
  // Exactly one box: the second attempt must not raise another.
  EXPECT_EQ(BoxIds(), std::vector<uint16_t>{215});
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text,
            "Cannot copy Editor.  The new program title must be valid and unique within the group.  (VYV4009)");
  EXPECT_TRUE(leftOpen.empty());
  // The copy lands in Tools because the list starts on the source's group and no step chose
  // another.
  EXPECT_TRUE(Service().FindProgram(tools_, "Editor 2"));
}

}  // namespace
