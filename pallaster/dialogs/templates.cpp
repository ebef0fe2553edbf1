/*
 * Builds the program's dialogs in code and registers them with vantry under their numeric ids.
 * Small helpers turn a text, a place and an id into a DialogItem with its window class, height and
 * style; each builder lists such items in one DialogTemplate, and RegisterDialogTemplates runs the
 * builders. Places inside a dialog count upwards from its lower edge, so the button rows have
 * small y values. The order of the items matters too, because the keyboard walks through the
 * controls in that order.
 */
#include "dialogs/templates.h"

#include <string>

#include "vantry/controls.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"

namespace pallaster {

namespace {

using vantry::DialogItem;
using vantry::DialogTemplate;

constexpr uint32_t kText = vantry::WS_VISIBLE | vantry::SS_TEXT | vantry::DT_LEFT;
// The mnemonic style makes a tilde mark the letter after it as the label's key. The controls for a
// group name or a program heading use kText instead, so that a tilde in such a name stays an
// ordinary character.
constexpr uint32_t kLabel = kText | vantry::DT_MNEMONIC;
constexpr uint32_t kCentred = vantry::WS_VISIBLE | vantry::SS_TEXT | vantry::DT_CENTER;
constexpr uint32_t kGroupBox = vantry::WS_VISIBLE | vantry::SS_GROUPBOX;
constexpr uint32_t kEntry = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::ES_MARGIN;
constexpr uint32_t kCheck = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::BS_AUTOCHECKBOX;
// WS_GROUP opens a group of controls that lasts until the next control with that bit. The first
// radio button has it and kRadio does not, so both fall into one group, where choosing one clears
// the other.
constexpr uint32_t kFirstRadio = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::BS_AUTORADIOBUTTON;
constexpr uint32_t kRadio = vantry::WS_VISIBLE | vantry::BS_AUTORADIOBUTTON;
constexpr uint32_t kDefaultButton = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::BS_DEFAULT;
constexpr uint32_t kButton = vantry::WS_VISIBLE | vantry::WS_TABSTOP;
constexpr uint32_t kHelpStyle = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::BS_HELP;
constexpr uint32_t kDialogFrame = vantry::FCF_DLGBORDER | vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU;

// These strings are built during static initialisation, so the builders must not run from another
// source file's static initialiser, where the strings may not exist yet.
const std::string kButtonClass(vantry::kButtonClass);
const std::string kStaticClass(vantry::kStaticClass);
const std::string kEntryClass(vantry::kEntryFieldClass);

DialogItem Text(std::string text, int16_t x, int16_t y, int16_t cx, uint16_t id = 0, uint32_t style = kLabel) {
  return DialogItem{id, kStaticClass, std::move(text), x, y, cx, 8, style};
}
DialogItem Entry(uint16_t id, int16_t x, int16_t y, int16_t cx) {
  return DialogItem{id, kEntryClass, "", x, y, cx, 8, kEntry};
}
DialogItem Button(uint16_t id, std::string text, int16_t x, int16_t y, uint32_t style = kButton, int16_t cx = 50) {
  return DialogItem{id, kButtonClass, std::move(text), x, y, cx, 14, style};
}
DialogItem Check(uint16_t id, std::string text, int16_t x, int16_t y, int16_t cx) {
  return DialogItem{id, kButtonClass, std::move(text), x, y, cx, 10, kCheck};
}
// The box does not carry its contents: a box at y 142 with height 60 reaches up to 202 and
// surrounds the fields at 154 and 176, but moving it leaves them where they are.
DialogItem Group(std::string text, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  return DialogItem{0, kStaticClass, std::move(text), x, y, cx, cy, kGroupBox};
}

// A dialog's x and y count from the lower-left corner of its owner's frame (a group window, the
// group list window, or for the Position dialogs the properties dialog); the window system keeps
// the dialog on the screen. The places below put each dialog over a window of the default size.
DialogTemplate ProgramTemplate() {
  // The type box spans y 2 to 68 because a drop-down's height includes its opened list; the closed
  // field lies at the top, level with the label at 58. The bottom buttons stand 6 units apart: OK
  // ends at 8 + 50 = 58, Position... runs from 64 to 120 and Cancel starts at 126.
  return DialogTemplate{
      "Properties", 16, 8, 300, 226, kDialogFrame, vantry::WS_VISIBLE,
      {
          Group("Required", 4, 142, 292, 60),
          Text("Program ~title:", 10, 176, 86),
          Entry(kProgramTitleField, 100, 176, 188),
          Text("Path and ~file name:", 10, 154, 86),
          Entry(kProgramPathField, 100, 154, 188),
          Group("Optional", 4, 78, 292, 58),
          Text("P~arameters:", 10, 110, 86),
          Entry(kProgramParametersField, 100, 110, 188),
          Text("~Working directory:", 10, 88, 86),
          Entry(kProgramDirectoryField, 100, 88, 188),
          Text("Program Type:", 10, 58, 86),
          DialogItem{kProgramTypeBox, std::string(vantry::kComboBoxClass), "", 100, 2, 120, 66,
                     vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::CBS_DROPDOWNLIST},
          Check(kProgramStartMinimized, "Start program minimized", 10, 34, 130),
          Check(kProgramCloseOnExit, "Close window on exit", 150, 34, 130),
          Button(vantry::DID_OK, "OK", 8, 6, kDefaultButton),
          Button(kPositionButton, "~Position...", 64, 6, kButton, 56),
          Button(vantry::DID_CANCEL, "Cancel", 126, 6),
          Button(kHelpButton, "Help", 182, 6, kHelpStyle),
      }};
}

// Control ids need to be unique only within one dialog: 103 is the heading here and the title
// field in the program properties.
DialogTemplate CopyTemplate() {
  return DialogTemplate{
      "Copy Program", 44, 4, 240, 196, kDialogFrame, vantry::WS_VISIBLE,
      {
          // Two lines: a long program title breaks the heading.
          DialogItem{kCopyHeading, kStaticClass, "", 8, 148, 224, 18, kText | vantry::DT_WORDBREAK},
          DialogItem{kCopyGroupList, std::string(vantry::kListBoxClass), "", 8, 70, 224, 74,
                     vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::LS_SORTASCENDING},
          Group("Optional", 4, 28, 232, 36),
          Text("Change Title to:", 10, 40, 72, kCopyTitleLabel),
          Entry(kCopyNewTitle, 86, 40, 142),
          Button(vantry::DID_OK, "~Copy", 8, 6, kDefaultButton),
          Button(vantry::DID_CANCEL, "Cancel", 64, 6),
          Button(kHelpButton, "Help", 120, 6, kHelpStyle),
      }};
}

DialogTemplate NewGroupTemplate() {
  return DialogTemplate{
      "New Group", 44, 58, 240, 86, kDialogFrame, vantry::WS_VISIBLE,
      {
          Text("New group name:", 8, 50, 224),
          Entry(kNewGroupName, 10, 34, 220),
          Button(vantry::DID_OK, "~Add", 8, 8, kDefaultButton),
          Button(vantry::DID_CANCEL, "Cancel", 64, 8),
          Button(kHelpButton, "Help", 120, 8, kHelpStyle),
      }};
}

// Cancel is the default button here, so that Enter alone does not delete the group. OK still opens
// the button group, which is why WS_GROUP is taken out of Cancel's style; with it Cancel would
// start a group of its own.
DialogTemplate DeleteGroupTemplate() {
  return DialogTemplate{
      "Delete Group", 44, 58, 240, 86, kDialogFrame, vantry::WS_VISIBLE,
      {
          Text("Group to delete:", 8, 50, 224, 0, kText),
          Text("", 16, 34, 216, kGroupNameControl, kText),
          Button(vantry::DID_OK, "~Delete", 8, 8, vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP),
          Button(vantry::DID_CANCEL, "Cancel", 64, 8, kDefaultButton & ~vantry::WS_GROUP),
          Button(kHelpButton, "Help", 120, 8, kHelpStyle),
      }};
}

DialogTemplate GroupPropertiesTemplate() {
  return DialogTemplate{
      "Properties", 40, 42, 250, 116, kDialogFrame, vantry::WS_VISIBLE,
      {
          Text("Group name:", 8, 80, 234),
          Entry(kGroupNameControl, 10, 66, 230),
          Check(kGroupOpenAtStartup, "Open group at system startup", 8, 46, 234),
          Check(kGroupRunOnOpen, "Run programs when group opened", 8, 32, 234),
          Button(vantry::DID_OK, "~Change", 8, 8, kDefaultButton),
          Button(kPositionButton, "~Position...", 64, 8, kButton, 56),
          Button(vantry::DID_CANCEL, "Cancel", 126, 8),
          Button(kHelpButton, "Help", 182, 8, kHelpStyle),
      }};
}

// The items are centred by their numbers in a width of 200: the icon leaves 88 units on both sides
// of its 24, the OK button 75 beside its 50. The icon's text "#1" is a resource number, not words
// to show.
DialogTemplate AboutTemplate() {
  return DialogTemplate{
      "About Pallaster", 64, 48, 200, 106, kDialogFrame, vantry::WS_VISIBLE,
      {
          DialogItem{0, kStaticClass, "#1", 88, 62, 24, 18, vantry::WS_VISIBLE | vantry::SS_ICON},
          Text("Pallaster", 4, 50, 192, 0, kCentred),
          Text("The program starter of the Vantry desktop", 4, 40, 192, 0, kCentred),
          Text("(C) The Pallaster developers", 4, 30, 192, 0, kCentred),
          Button(vantry::DID_OK, "OK", 75, 6, kDefaultButton),
      }};
}

// Both Position dialogs; the group variant has the fields of the minimized position.
DialogTemplate PositionTemplate(bool group) {
  // The group variant has one more row, for the minimized window's position.
  const int16_t lift = group ? 16 : 0;
  // Raises a row by 16 units in the group variant: the CX row stands at 40 for a program and at 56
  // for a group, which frees 40 for MinX and MinY. The cast is needed because y + lift is an int,
  // which a braced initialiser does not narrow to int16_t.
  auto at = [lift](int y) { return static_cast<int16_t>(y + lift); };
  DialogTemplate t{
      "Position", 16, 16, 260, at(112), kDialogFrame, vantry::WS_VISIBLE,
      {
          DialogItem{kPositionDefault, kButtonClass, "Let system default", 8, at(74), 120, 10, kFirstRadio},
          DialogItem{kPositionManual, kButtonClass, "Manually set position", 130, at(74), 122, 10, kRadio},
          Text("X:", 8, at(56), 20, 0, kText),
          Entry(kPositionX, 34, at(56), 40),
          Text("Y:", 84, at(56), 20, 0, kText),
          Entry(kPositionY, 110, at(56), 40),
          Text("CX:", 8, at(40), 24, 0, kText),
          Entry(kPositionCx, 34, at(40), 40),
          Text("CY:", 84, at(40), 24, 0, kText),
          Entry(kPositionCy, 110, at(40), 40),
      }};
  // Added between CY and Minimize so that the keyboard reaches these fields right after CY. Their
  // y values skip at() because they fill the row it has freed.
  if (group) {
    t.items.push_back(Text("MinX:", 8, 40, 26, 0, kText));
    t.items.push_back(Entry(kPositionMinX, 34, 40, 40));
    t.items.push_back(Text("MinY:", 84, 40, 26, 0, kText));
    t.items.push_back(Entry(kPositionMinY, 110, 40, 40));
  }
  t.items.push_back(Check(kPositionMinimize, "Minimize", 170, at(56), 80));
  t.items.push_back(Check(kPositionMaximize, "Maximize", 170, at(40), 80));
  t.items.push_back(Button(vantry::DID_OK, "OK", 8, 8, kDefaultButton));
  t.items.push_back(Button(kPositionMouseWindow, "Mouse Window", 64, 8, kButton, 62));
  t.items.push_back(Button(kPositionMouseXY, "Mouse XY", 132, 8, kButton, 56));
  t.items.push_back(Button(vantry::DID_CANCEL, "Cancel", 194, 8));
  return t;
}

}  // namespace

// Both Position ids are served by one builder, so a change to PositionTemplate outside its group
// branch shows in both dialogs.
void RegisterDialogTemplates() {
  vantry::RegisterDialog(kProgramDialog, ProgramTemplate());
  vantry::RegisterDialog(kCopyProgramDialog, CopyTemplate());
  vantry::RegisterDialog(kNewGroupDialog, NewGroupTemplate());
  vantry::RegisterDialog(kDeleteGroupDialog, DeleteGroupTemplate());
  vantry::RegisterDialog(kGroupPropertiesDialog, GroupPropertiesTemplate());
  vantry::RegisterDialog(kAboutDialog, AboutTemplate());
  vantry::RegisterDialog(kProgramPositionDialog, PositionTemplate(false));
  vantry::RegisterDialog(kGroupPositionDialog, PositionTemplate(true));
}

}  // namespace pallaster
