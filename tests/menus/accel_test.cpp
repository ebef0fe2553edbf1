// Accelerator tables: which keys match an entry, and the translation the engine makes as input is
// handed out, with the frame's table and the system keys.
#include "menu_fixture.h"

using namespace menu_test;

namespace {

// The group window table of the program starter, a character entry and a system command.
const AccelTable kTable{{
    {AF_VIRTUALKEY, VK_DELETE, 104},
    {AF_VIRTUALKEY, VK_F2, 502},
    {AF_VIRTUALKEY, VK_F9, 503},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F10, 501},
    {AF_VIRTUALKEY, VK_F11, 504},
    {AF_CHAR | AF_CONTROL, 'k', 600},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_INSERT, 255},
    {AF_VIRTUALKEY | AF_HELP, VK_F1, 700},
}};

QMsg KeyMsg(Hwnd to, uint16_t vk, uint16_t ch, uint16_t mods, bool up = false) {
  uint16_t flags = mods;
  if (vk) flags |= KC_VIRTUALKEY;
  if (ch && !up) flags |= KC_CHAR;
  if (up) flags |= KC_KEYUP;
  return QMsg{to, VM_CHAR, MakeParam(flags, 1), MakeParam(ch, vk), 0, {}};
}

TEST(TranslateAccelTest, EntriesMatchTheirKeyWithExactlyTheirModifiers) {
  constexpr Hwnd kFrame = 77;
  struct Case {
    const char* name;
    QMsg in;
    Msg msg;  // VM_CHAR: not translated
    uint16_t command;
  };
  const Case cases[] = {
      {"Delete", KeyMsg(5, VK_DELETE, 0, 0), VM_COMMAND, 104},
      {"Shift+Delete", KeyMsg(5, VK_DELETE, 0, KC_SHIFT), VM_CHAR, 0},
      {"Shift+F10", KeyMsg(5, VK_F10, 0, KC_SHIFT), VM_COMMAND, 501},
      {"F10 alone", KeyMsg(5, VK_F10, 0, 0), VM_CHAR, 0},
      {"Ctrl+Shift+F10", KeyMsg(5, VK_F10, 0, KC_SHIFT | KC_CTRL), VM_CHAR, 0},
      {"Ctrl+k", KeyMsg(5, 0, 'k', KC_CTRL), VM_COMMAND, 600},
      {"Ctrl+K as a control character", KeyMsg(5, 0, 11, KC_CTRL), VM_COMMAND, 600},
      {"k alone", KeyMsg(5, 0, 'k', 0), VM_CHAR, 0},
      {"Alt+Insert", KeyMsg(5, VK_INSERT, 0, KC_ALT), VM_SYSCOMMAND, 255},
      {"F1", KeyMsg(5, VK_F1, 0, 0), VM_HELP, 700},
      {"F2 released", KeyMsg(5, VK_F2, 0, 0, true), VM_CHAR, 0},
      {"F3, not in the table", KeyMsg(5, VK_F3, 0, 0), VM_CHAR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMsg m = c.in;
    bool translated = TranslateAccel(kTable, m, kFrame);
    EXPECT_EQ(translated, c.msg != VM_CHAR);
    EXPECT_EQ(m.msg, c.msg);
    if (translated) {
      EXPECT_EQ(m.hwnd, kFrame);
      EXPECT_EQ(m.mp1, MakeParam(c.command, 0));
      EXPECT_EQ(m.mp2, MakeParam(CMDSRC_ACCELERATOR, 0));
    } else {
      EXPECT_EQ(m.hwnd, c.in.hwnd);
      EXPECT_EQ(m.mp2, c.in.mp2);
    }
  }
}

class AccelQueueTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_TRUE(RegisterClass(hab_, "Plain", DefWindowProc, 0, 0));
    CreateStruct cs;
    cs.parent = owner_;
    cs.className = "Plain";
    cs.cx = 100;
    cs.cy = 100;
    cs.style = WS_VISIBLE;
    client_ = CreateWindow(cs);
    SetFocus(client_);
    Idle();
    TakeLog();
  }
  Hwnd client_ = 0;
};

TEST_F(AccelQueueTest, FrameTableAppliesBeforeDispatch) {
  gAccelTable = &kTable;
  Key(VK_DELETE);
  Key(VK_F11);
  Key(VK_F3);  // no entry: the key goes its ordinary way, up to the frame
  auto log = TakeLog();
  EXPECT_EQ(Only(log, {VM_COMMAND}),
            (std::vector<Event>{{owner_, VM_COMMAND, MakeParam(104, 0), MakeParam(CMDSRC_ACCELERATOR, 0)},
                                {owner_, VM_COMMAND, MakeParam(504, 0), MakeParam(CMDSRC_ACCELERATOR, 0)}}));
  // Of the keys going down only F3 is still a key.
  std::vector<uint16_t> down;
  for (const Event& e : Only(log, {VM_CHAR}))
    if (!(ParamLo(e.mp1) & KC_KEYUP)) down.push_back(ParamHi(e.mp2));
  EXPECT_EQ(down, (std::vector<uint16_t>{VK_F3}));

  // Peeking hands out the translation too.
  InjectKey(VK_F2, 0, 0, false);
  QMsg m;
  ASSERT_TRUE(PeekMsg(hab_, m, true));
  EXPECT_EQ(m.hwnd, owner_);
  EXPECT_EQ(m.msg, VM_COMMAND);
  EXPECT_EQ(m.mp1, MakeParam(502, 0));
}

TEST_F(AccelQueueTest, SystemKeysOfEveryFrame) {
  Key(VK_F4, 0, KC_ALT);
  Key(VK_ESC, 0, KC_CTRL);
  auto log = Only(TakeLog(), {VM_SYSCOMMAND});
  EXPECT_EQ(log, (std::vector<Event>{{owner_, VM_SYSCOMMAND, MakeParam(SC_CLOSE, 0), MakeParam(CMDSRC_ACCELERATOR, 0)},
                                     {owner_, VM_SYSCOMMAND, MakeParam(SC_TASKMANAGER, 0),
                                      MakeParam(CMDSRC_ACCELERATOR, 0)}}));
  // The frame's own table comes first: it may take a system key for itself.
  AccelTable own{{{AF_VIRTUALKEY | AF_ALT, VK_F4, 900}}};
  gAccelTable = &own;
  Key(VK_F4, 0, KC_ALT);
  EXPECT_EQ(Only(TakeLog(), {VM_COMMAND, VM_SYSCOMMAND}),
            (std::vector<Event>{{owner_, VM_COMMAND, MakeParam(900, 0), MakeParam(CMDSRC_ACCELERATOR, 0)}}));
}

TEST_F(AccelQueueTest, WindowsOutsideFramesAndOpenMenusKeepTheirKeys) {
  gAccelTable = &kTable;
  // A top-level window that is no frame has no accelerators.
  CreateStruct cs;
  cs.className = "Plain";
  cs.cx = 50;
  cs.cy = 50;
  cs.style = WS_VISIBLE;
  Hwnd loose = CreateWindow(cs);
  SetFocus(loose);
  Idle();
  TakeLog();
  Key(VK_DELETE);
  Key(VK_F4, 0, KC_ALT);
  EXPECT_TRUE(Only(TakeLog(), {VM_COMMAND, VM_SYSCOMMAND}).empty());

  // While a menu is open its keys are the menu's: Delete is no command then.
  SetFocus(client_);
  Hwnd bar = MakeMenu(ProgramMenu());
  gMenuBar = bar;
  Idle();
  Key(VK_F10);
  ASSERT_EQ(QueryFocus(), bar);
  TakeLog();
  Key(VK_DELETE);
  EXPECT_TRUE(Only(TakeLog(), {VM_COMMAND}).empty());
  Key(VK_ESC);
  EXPECT_EQ(QueryFocus(), client_);
}

}  // namespace
