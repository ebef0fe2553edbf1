// What automation sees of dialogs and message boxes, and what they look like on the screen.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "dialog_fixture.h"
#include "automation/automation.h"

namespace dialog_test {
namespace {

// A window's part of the screen, three times as large, for looking at single pels.
gpi::Surface Zoomed(Hwnd hwnd) {
  WindowInfo wi;
  QueryWindowInfo(hwnd, wi);
  const Rect r = wi.rect;
  gpi::Surface out(r.Width() * 3, r.Height() * 3);
  for (int32_t y = 0; y < out.Height(); ++y) {
    // The integer division makes each screen pel fill a 3 x 3 block: x = 0, 1 and 2 read column
    // xLeft, x = 3 reads xLeft + 1. Row 0 comes from the window's bottom edge.
    for (int32_t x = 0; x < out.Width(); ++x) out.Set({x, y}, ScreenSurface().At({r.xLeft + x / 3, r.yBottom + y / 3}));
  }
  return out;
}

TEST_F(DialogTest, TheDumpListsOpenDialogsWithTheirControlsAndStates) {
  automation::AddDialogDumpSection();
  const Hwnd dlg = LoadSample();
  SetDlgItemText(dlg, 101, "Games");
  CheckButton(dlg, 102, 1);
  InsertListItem(Item(dlg, 301), "Main Group");
  SelectListItem(Item(dlg, 301), 0);
  Idle();
  const nlohmann::json j = automation::DumpState();
  // These two must be ASSERTs: j is const, and reading a missing key or element of a const json is
  // undefined, so the test has to stop here before d is bound to the first entry.
  ASSERT_TRUE(j.contains("dialogs"));
  ASSERT_EQ(j["dialogs"].size(), 1u);
  const auto& d = j["dialogs"][0];
  EXPECT_EQ(d["id"], kSampleId);
  EXPECT_EQ(d["kind"], "dialog");
  EXPECT_EQ(d["title"], "Sample");
  // Returns a copy of the control's entry, or a null json when the id is not listed. Indexing that
  // null copy gives null again, so a missing control shows up as a failed comparison and not as a
  // crash.
  auto control = [&](uint16_t id) {
    for (const auto& c : d["controls"]) {
      if (c["id"] == id) return c;
    }
    return nlohmann::json();
  };
  EXPECT_EQ(control(101)["kind"], "entryfield");
  EXPECT_EQ(control(101)["text"], "Games");
  // No call above sets the focus, so this also checks that the entry field gets it when the dialog
  // is loaded.
  EXPECT_EQ(control(101)["focused"], true);
  EXPECT_EQ(control(102)["checked"], true);
  EXPECT_EQ(control(201)["checked"], false);
  EXPECT_EQ(control(1)["default"], true);
  EXPECT_EQ(control(2)["default"], false);
  EXPECT_EQ(control(301)["items"], nlohmann::json::array({"Main Group"}));
  EXPECT_EQ(control(301)["selection"], 0);
  EXPECT_EQ(control(1)["rect"].size(), 4u);

  // A message box shows in the dump with its message, and a script can press its buttons.
  nlohmann::json during;
  // The step is handed over before MessageBox is called, because that call returns only once the
  // box is answered. It copies the dump into a variable outside the lambda, so the checks can read
  // it after the box has gone.
  Drive({[&] {
    during = automation::DumpState()["dialogs"];
    // The box was opened after the sample dialog and is the last entry of the list; the checks on
    // during[1] below count on the same order.
    for (const auto& c : during.back()["controls"]) {
      if (c["id"] == MBID_CANCEL) {
        const auto& r = c["rect"];
        // Elements 0 and 2 are the x edges and 1 and 3 the y edges, so the sums halved give the
        // button's middle: edges 100 and 160 give x = 130.
        Click({(r[0].get<int>() + r[2].get<int>()) / 2, (r[1].get<int>() + r[3].get<int>()) / 2});
      }
    }
  }});
  MessageBoxStyle stop;
  stop.buttons = MbButtons::Cancel;
  stop.icon = MbIcon::Critical;
  stop.help = true;
  EXPECT_EQ(MessageBox(kDesktop, dlg, "The PROGRAM TITLE field is empty.", "Pallaster", 216, stop), MBID_CANCEL);
  // Stops before during[1] is read: on a json that is not const, an index past the end would add
  // null entries.
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[1]["kind"], "messagebox");
  EXPECT_EQ(during[1]["id"], 216);
  EXPECT_EQ(during[1]["text"], "The PROGRAM TITLE field is empty.");
  // With the box answered, only the sample dialog may be left in the dump.
  EXPECT_EQ(automation::DumpState()["dialogs"].size(), 1u);
}

// Screenshots of a dialog and a message box go to the temporary folder for a person to look at;
// the test checks what can be checked from pixels: the title bar and the default button's frame.
TEST_F(DialogTest, ScreenshotsOfADialogAndAMessageBox) {
  const auto dir = std::filesystem::temp_directory_path() / "pallaster-dialog-shots";
  std::filesystem::create_directories(dir);
  const Hwnd dlg = LoadSample();
  SetDlgItemText(dlg, 101, "Games");
  CheckButton(dlg, 102, 1);
  CheckButton(dlg, 202, 1);
  for (const char* t : {"Main Group", "Games", "Utilities", "Desktop Manager"}) InsertListItem(Item(dlg, 301), t);
  SelectListItem(Item(dlg, 301), 1);
  InsertListItem(Item(dlg, 401), "Vantry");
  SelectListItem(Item(dlg, 401), 0);
  Idle();
  // The pictures and the colour checks read the screen surface directly, so the painting has to be
  // done before them.
  UpdateWindow(kDesktop);
  std::string error;
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), (dir / "dialog.png").string(), error)) << error;
  ASSERT_TRUE(automation::WritePng(Zoomed(dlg), (dir / "dialog-zoomed.png").string(), error)) << error;
  WindowInfo wi;
  QueryWindowInfo(dlg, wi);
  // A point 12 pels in from the right edge and 8 below the top; y grows upwards, so a window with
  // its right edge at 300 and its top at 200 gives (288, 192).
  const Point inTitle{wi.rect.xLeft + wi.rect.Width() - 12, wi.rect.yTop - 8};
  EXPECT_EQ(ScreenSurface().At(inTitle), QuerySysColor(SysColor::ActiveTitle));
  WindowInfo ok;
  QueryWindowInfo(Item(dlg, 1), ok);
  // The pel tested lies in the button's outermost left column at half its height, where the frame
  // of the default button runs.
  EXPECT_EQ(ScreenSurface().At({ok.rect.xLeft, ok.rect.yBottom + ok.rect.Height() / 2}),
            QuerySysColor(SysColor::ButtonDefault));

  Drive({[&] {
    ASSERT_TRUE(automation::WritePng(ScreenSurface(), (dir / "msgbox.png").string(), error)) << error;
    ASSERT_TRUE(automation::WritePng(Zoomed(Top()), (dir / "msgbox-zoomed.png").string(), error)) << error;
    // Enter comes last because it answers the box, which must still be on the screen for both
    // pictures.
    Key(VK_ENTER, '\r');
  }});
  MessageBoxStyle confirm;
  confirm.buttons = MbButtons::YesNoCancel;
  confirm.icon = MbIcon::Warning;
  // Buttons are counted from 1, so 2 is No among Yes, No and Cancel, and the Enter above makes the
  // call return MBID_NO.
  confirm.defaultButton = 2;
  confirm.help = true;
  EXPECT_EQ(MessageBox(kDesktop, dlg,
                       "Cannot find working directory C:\\GAMES.  Do you want to continue?  WARNING: Data may be lost "
                       "if you continue.",
                       "Pallaster", 221, confirm),
            MBID_NO);
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

// Whether any pel of a screen rectangle has the colour.
bool HasColour(const Rect& r, gpi::Color c) {
  // The top and right edges are exclusive, as in the window rectangles, so an empty rectangle has
  // no pel to test and gives false.
  for (int32_t y = r.yBottom; y < r.yTop; ++y) {
    for (int32_t x = r.xLeft; x < r.xRight; ++x) {
      if (ScreenSurface().At({x, y}) == c) return true;
    }
  }
  return false;
}

TEST_F(DialogTest, WrappedTextsDrawEveryLineAndDisabledControlsLookDisabled) {
  DialogTemplate t;
  t.title = "Drawing";
  t.cx = 160;
  t.cy = 100;
  t.flags = FCF_DLGBORDER | FCF_TITLEBAR;
  t.items = {
      {10, std::string(kStaticClass), "first line\nsecond line", 8, 40, 140, 24, WS_VISIBLE | SS_TEXT | DT_WORDBREAK},
      {11, std::string(kButtonClass), "Off", 8, 8, 50, 14, WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON},
      {12, std::string(kButtonClass), "On", 70, 8, 50, 14, WS_VISIBLE | BS_PUSHBUTTON},
  };
  const Hwnd dlg = LoadDlg(kDesktop, owner_, RecordingDlgProc, t, 902);
  ASSERT_NE(dlg, 0u);
  Idle();
  UpdateWindow(kDesktop);
  WindowInfo text;
  QueryWindowInfo(WindowFromID(dlg, 10), text);
  const int32_t line = QueryDialogUnits().charHeight;
  const Rect top{text.rect.xLeft, text.rect.yTop - line, text.rect.xRight, text.rect.yTop};
  const Rect second{text.rect.xLeft, text.rect.yTop - 2 * line, text.rect.xRight, text.rect.yTop - line};
  EXPECT_TRUE(HasColour(top, QuerySysColor(SysColor::WindowText)));
  EXPECT_TRUE(HasColour(second, QuerySysColor(SysColor::WindowText)));

  WindowInfo off, on;
  QueryWindowInfo(WindowFromID(dlg, 11), off);
  QueryWindowInfo(WindowFromID(dlg, 12), on);
  // Inside the edges (whose shadow may share the grey) only the text has a colour of its own.
  auto inside = [](const Rect& r) { return Rect{r.xLeft + 3, r.yBottom + 3, r.xRight - 3, r.yTop - 3}; };
  EXPECT_TRUE(HasColour(inside(off.rect), QuerySysColor(SysColor::DisabledText)));
  EXPECT_FALSE(HasColour(inside(off.rect), QuerySysColor(SysColor::MenuText)));
  // The enabled button is the counterpart: it shows that button text does use this colour, which
  // gives the missing colour in the disabled button its meaning.
  EXPECT_TRUE(HasColour(inside(on.rect), QuerySysColor(SysColor::MenuText)));
  // A disabled button takes no clicks.
  Click(CenterOf(WindowFromID(dlg, 11)));
  Idle();
  EXPECT_TRUE(IsWindow(dlg) && IsWindowVisible(dlg));
  EXPECT_TRUE(gCommands.empty());
}

}  // namespace
}  // namespace dialog_test
