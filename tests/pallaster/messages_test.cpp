// Message texts: the string table, substitution of "%0" and its bound, the compound message 264,
// the box styles, and the wait pointer.
#include <gtest/gtest.h>

#include <string>

#include "resources/resources.h"
#include "starter_fixture.h"
#include "vantry/resources.h"

namespace {

using pallaster::MessageBoxStyle;

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<host::HeadlessHost>(vantry::Size{640, 480});
    ASSERT_TRUE(vantry::StartEngine(*host_));
    vantry::Initialize();
    pallaster::RegisterStringTable();
    // No start-up here: a fresh instance, as StartUp would begin with.
    pallaster::Starter() = pallaster::StarterContext{};
    pallaster::Starter().caption = "Pallaster";
    pallaster::Starter().messageBoxShower = &pallaster::RecordMessageBox;
  }
  void TearDown() override {
    vantry::StopEngine();
  }
  std::unique_ptr<host::HeadlessHost> host_;
};

TEST_F(Messages, TheStringTableKeepsItsTextsExactly) {
  EXPECT_EQ(pallaster::StringTable().size(), 69u);
  // Double spaces after full stops, trailing spaces and the unused entries stay as they are.
  EXPECT_EQ(vantry::LoadString(264), "Cannot start %0. ");
  EXPECT_EQ(vantry::LoadString(237), "Is %0  an Elvane Vantry program?");
  EXPECT_EQ(vantry::LoadString(254), "Group - ");
  EXPECT_EQ(vantry::LoadString(233), "Pallaster is already running.  (VYV4023)");
  EXPECT_EQ(vantry::LoadString(258), "PibEntry000");
  EXPECT_EQ(vantry::LoadString(217),
            "There is not enough available memory to complete this operation.  Close a Group window and retry the "
            "operation.  (VYV4012)");
  uint16_t last = 0;
  for (const auto& s : pallaster::StringTable()) {
    EXPECT_GT(s.id, last);
    EXPECT_LT(s.text.size(), pallaster::kMessageLoadBytes) << s.id;
    last = s.id;
  }
}

TEST_F(Messages, SubstitutionFillsTheInsertOrLeavesItLiteral) {
  EXPECT_EQ(pallaster::MessageText(206, nullptr), "Are you sure that you want to delete %0?");
  EXPECT_EQ(pallaster::MessageText(206, "Editor"), "Are you sure that you want to delete Editor?");
  // Inserts other than %0 are not ours to fill.
  pallaster::ShowMessage(0, 205, MessageBoxStyle::Stop, "Clock");
  auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Copy Clock to (select a group):");
  EXPECT_EQ(shown[0].caption, "Pallaster");
  EXPECT_EQ(shown[0].id, 205);
}

TEST_F(Messages, TheSubstitutedTextIsBoundedTo520BytesWithItsTerminator) {
  const std::string longInsert(600, 'x');
  const std::string text = pallaster::MessageText(206, longInsert.c_str());
  EXPECT_EQ(text.size(), pallaster::kMessageSubstituteBytes - 1);
  EXPECT_EQ(text.substr(0, 37), "Are you sure that you want to delete ");
  // Never half a double-byte character at the cut.
  pallaster::initDbcs(pallaster::Starter().dbcs, 932, 0);
  std::string dbcs = "z";
  for (int i = 0; i < 300; ++i) dbcs += "\x82\xA0";
  const std::string cut = pallaster::MessageText(206, dbcs.c_str());
  // 37 bytes of text, "z" and 240 whole characters leave one byte, which the "?" takes.
  EXPECT_EQ(cut.size(), pallaster::kMessageSubstituteBytes - 1);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\x82\xA0?");
  pallaster::Starter().dbcs = {};
}

TEST_F(Messages, Message264IsFollowedByItsSixExplanationsEachOnALine) {
  const std::string text = pallaster::MessageText(264, "Editor");
  std::string expected = "Cannot start Editor. ";
  for (uint16_t id = 265; id <= 270; ++id) expected += "\n" + *vantry::LoadString(id);
  EXPECT_EQ(text, expected);
  EXPECT_LT(text.size(), pallaster::kCompoundMessageBytes);
}

TEST_F(Messages, TheSixStylesMapOntoBoxes) {
  using pallaster::BoxButtons;
  using pallaster::BoxIcon;
  struct Row {
    MessageBoxStyle style;
    BoxButtons buttons;
    BoxIcon icon;
    int defaultButton;
    bool help;
  } rows[] = {
      {MessageBoxStyle::Stop, BoxButtons::Cancel, BoxIcon::Critical, 1, false},
      {MessageBoxStyle::StopWithHelp, BoxButtons::Cancel, BoxIcon::Critical, 1, true},
      {MessageBoxStyle::Confirm, BoxButtons::YesNo, BoxIcon::Warning, 2, true},
      {MessageBoxStyle::ConfirmOrCancel, BoxButtons::YesNoCancel, BoxIcon::Warning, 2, true},
      {MessageBoxStyle::RetryDrive, BoxButtons::OkCancel, BoxIcon::Warning, 1, false},
      {MessageBoxStyle::AcceptOrCancel, BoxButtons::OkCancel, BoxIcon::Critical, 1, false},
  };
  for (const Row& r : rows) {
    const pallaster::BoxStyle s = pallaster::StyleOf(r.style);
    EXPECT_EQ(s.buttons, r.buttons);
    EXPECT_EQ(s.icon, r.icon);
    EXPECT_EQ(s.defaultButton, r.defaultButton);
    EXPECT_EQ(s.help, r.help);
    EXPECT_TRUE(s.moveable);
    EXPECT_FALSE(s.systemModal);
  }
  // Without a chosen button, a confirmation answers its default: No.
  EXPECT_EQ(pallaster::ShowMessage(0, 206, MessageBoxStyle::Confirm, "x"), pallaster::kBoxNo);
}

TEST_F(Messages, OneWaitPointerOffEndsAnyNumberOfOns) {
  auto& sc = pallaster::Starter();
  sc.arrowPointer = vantry::QuerySysPointer(gpi::SystemPointer::Arrow);
  sc.waitPointer = vantry::QuerySysPointer(gpi::SystemPointer::Wait);
  // A system without a mouse keeps the pointer hidden; the wait pointer shows it meanwhile.
  vantry::ShowPointer(false);
  pallaster::WaitPointerOn();
  pallaster::WaitPointerOn();
  EXPECT_EQ(vantry::QueryPointer(), sc.waitPointer);
  EXPECT_EQ(sc.pointerShown, 1);
  EXPECT_EQ(vantry::QuerySysValue(vantry::SysValue::PointerLevel), 0);
  pallaster::WaitPointerOff();
  EXPECT_EQ(vantry::QueryPointer(), sc.arrowPointer);
  EXPECT_EQ(sc.pointerShown, 0);
  EXPECT_EQ(vantry::QuerySysValue(vantry::SysValue::PointerLevel), 1);
  // With the pointer showing, on and off leave its visibility alone.
  vantry::ShowPointer(true);
  pallaster::WaitPointerOn();
  pallaster::WaitPointerOff();
  EXPECT_EQ(vantry::QuerySysValue(vantry::SysValue::PointerLevel), 0);
}

}  // namespace
