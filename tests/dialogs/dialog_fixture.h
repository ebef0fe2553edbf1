// A fresh engine on a headless screen for each test, a dialog procedure that records the
// notifications and commands it gets, and a driver that runs steps inside a modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "host/host.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "vantry/vantry.h"

namespace dialog_test {

using namespace vantry;

struct Notice {
  uint16_t id;
  uint16_t code;
  bool operator==(const Notice&) const = default;
};

inline std::vector<Notice> gNotices;     // VM_CONTROL notices the dialog got, in order
inline std::vector<uint16_t> gCommands;  // VM_COMMAND numbers
inline MParam gInitData = 0;
inline Hwnd gInitFocusOffer = 0;
inline uint16_t gFocusOnInit = 0;        // when set, VM_INITDLG puts the focus on this control

inline MResult RecordingDlgProc(Hwnd dlg, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_INITDLG:
      gInitData = mp2;
      gInitFocusOffer = mp1;
      if (gFocusOnInit) {
        SetFocus(WindowFromID(dlg, gFocusOnInit));
        return 1;
      }
      return 0;
    case VM_CONTROL:
      gNotices.push_back({ParamLo(mp1), ParamHi(mp1)});
      return 0;
    case VM_COMMAND:
      gCommands.push_back(ParamLo(mp1));
      break;
    default:
      break;
  }
  return DefDlgProc(dlg, msg, mp1, mp2);
}

// A dialog that is still open when the steps have run ends with this, so that a test fails instead
// of waiting for ever.
inline constexpr uint32_t kLeftOpen = 0xBEEF;

// Key presses as the keyboard makes them: down, then up.
inline void Key(uint16_t vk, uint16_t ch = 0) {
  InjectKey(vk, ch, 0, false);
  InjectKey(vk, ch, 0, true);
}
inline void KeyWith(uint16_t modifierVk, uint16_t vk, uint16_t ch = 0) {
  InjectKey(modifierVk, 0, 0, false);
  Key(vk, ch);
  InjectKey(modifierVk, 0, 0, true);
}
inline void Type(std::string_view text) {
  for (char c : text) InjectChar(static_cast<uint8_t>(c));
}
inline Point CenterOf(Hwnd hwnd) {
  WindowInfo wi;
  QueryWindowInfo(hwnd, wi);
  return {(wi.rect.xLeft + wi.rect.xRight) / 2, (wi.rect.yBottom + wi.rect.yTop) / 2};
}
inline void Click(Point screen) {
  InjectMouse(screen, MouseAction::Move);
  InjectMouse(screen, MouseAction::Down, 1);
  InjectMouse(screen, MouseAction::Up, 1);
}

// A dialog with one control of each kind, in tab order: a labelled entry field, a check box, three
// radio buttons, a sorted list box, a drop-down list and the OK, Cancel and Help buttons.
inline constexpr uint16_t kSampleId = 900;
inline DialogTemplate SampleTemplate() {
  const uint32_t V = WS_VISIBLE, T = WS_TABSTOP, G = WS_GROUP;
  DialogTemplate t;
  t.title = "Sample";
  t.x = 20;
  t.y = 20;
  t.cx = 220;
  t.cy = 150;
  t.flags = FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU;
  t.items = {
      {0, std::string(kStaticClass), "~Name:", 8, 120, 36, 8, V | SS_TEXT | DT_LEFT | DT_MNEMONIC},
      {101, std::string(kEntryFieldClass), "", 48, 119, 100, 10, V | T | G | ES_MARGIN},
      {102, std::string(kButtonClass), "~Save settings", 8, 104, 90, 10, V | T | G | BS_AUTOCHECKBOX},
      {0, std::string(kStaticClass), "Colour", 6, 50, 70, 50, V | SS_GROUPBOX},
      {201, std::string(kButtonClass), "Red", 12, 80, 50, 10, V | T | G | BS_AUTORADIOBUTTON},
      {202, std::string(kButtonClass), "Green", 12, 68, 50, 10, V | BS_AUTORADIOBUTTON},
      {203, std::string(kButtonClass), "Blue", 12, 56, 50, 10, V | BS_AUTORADIOBUTTON},
      {301, std::string(kListBoxClass), "", 110, 44, 100, 56, V | T | G | LS_SORTASCENDING},
      {401, std::string(kComboBoxClass), "", 110, 0, 100, 44, V | T | G | CBS_DROPDOWNLIST},
      {1, std::string(kButtonClass), "~OK", 8, 6, 44, 14, V | T | G | BS_PUSHBUTTON | BS_DEFAULT},
      {2, std::string(kButtonClass), "Cancel", 58, 6, 44, 14, V | T | BS_PUSHBUTTON},
      {3, std::string(kButtonClass), "Help", 108, 6, 44, 14, V | T | BS_PUSHBUTTON | BS_HELP},
  };
  return t;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<host::HeadlessHost>(Size{640, 480});
    ASSERT_TRUE(StartEngine(*host_));
    hab_ = Initialize();
    ASSERT_NE(CreateMsgQueue(hab_), 0u);
    ASSERT_TRUE(RegisterClass(hab_, "Driver", DefWindowProc, 0, 0));
    CreateStruct cs;
    cs.className = "Driver";
    cs.style = WS_VISIBLE;
    cs.cx = 200;
    cs.cy = 100;
    owner_ = CreateWindow(cs);
    ASSERT_NE(owner_, 0u);
    gNotices.clear();
    gCommands.clear();
    gInitData = 0;
    gInitFocusOffer = 0;
    gFocusOnInit = 0;
    RegisterDialog(kSampleId, SampleTemplate());
  }
  void TearDown() override {
    Terminate(hab_);
    StopEngine();
  }

  // Runs the steps one at a time, each when the whole system is idle (what the step before injected
  // has been handled and painted), inside whatever loop reads the queue: a modal loop too.
  void Drive(std::vector<std::function<void()>> steps) {
    auto list = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    host_->SetDriver(
        [list, next] {
          if (*next < list->size()) {
            (*list)[(*next)++]();
            return true;
          }
          for (Hwnd d : QueryOpenDialogs()) DismissDlg(d, kLeftOpen);
          return false;
        },
        nullptr);
  }

  void Idle() { RunUntilIdle(hab_); }

  // The sample dialog, modeless, with everything it posted handled.
  Hwnd LoadSample(MParam data = 0) {
    const Hwnd dlg = LoadDlg(kDesktop, owner_, RecordingDlgProc, kSampleId, data);
    Idle();
    return dlg;
  }
  static Hwnd Item(Hwnd dlg, uint16_t id) { return WindowFromID(dlg, id); }
  static uint16_t FocusId() { return QueryWindowId(QueryFocus()); }
  // The dialog on top: the one a step works on.
  static Hwnd Top() {
    const auto open = QueryOpenDialogs();
    return open.empty() ? 0 : open.back();
  }

  std::unique_ptr<host::HeadlessHost> host_;
  Hab hab_ = 0;
  Hwnd owner_ = 0;
};

}  // namespace dialog_test
