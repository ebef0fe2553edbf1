// The icon theme a desktop's XSETTINGS manager publishes: the settings property read byte for byte,
// and the X11 host finding a manager on the display.
#include <cstring>

#include "x11_fixture.h"
#include "xdg/xdg.h"

namespace {

struct Setting {
  uint8_t type;  // 0 integer, 1 string, 2 colour
  std::string name, value;
};

// An _XSETTINGS_SETTINGS property, least significant byte first unless msb.
std::vector<uint8_t> Settings(const std::vector<Setting>& settings, bool msb = false) {
  // The first byte tells the reader the byte order, 0 or 1 for most significant first; three bytes
  // of padding follow.
  std::vector<uint8_t> b = {static_cast<uint8_t>(msb), 0, 0, 0};
  auto u32 = [&](uint32_t v) {
    // The value 7 becomes 07 00 00 00, or 00 00 00 07 with msb.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (msb ? 24 - 8 * i : 8 * i)));
  };
  // Pads to a multiple of 4 counted from the start of the buffer: the 13 bytes of "Net/ThemeName"
  // get three zeros. The length written before the text leaves the padding out.
  auto text = [&](const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    while (b.size() % 4) b.push_back(0);
  };
  u32(7);  // serial
  u32(static_cast<uint32_t>(settings.size()));
  for (const Setting& s : settings) {
    b.push_back(s.type);
    b.push_back(0);
    const auto n = static_cast<uint16_t>(s.name.size());
    if (msb) b.insert(b.end(), {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    else b.insert(b.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    text(s.name);
    u32(1);  // last change
    if (s.type == 1) {
      u32(static_cast<uint32_t>(s.value.size()));
      text(s.value);
    } else if (s.type == 0) {
      u32(5);
    } else {
      // Other types are written like a colour, with eight bytes of value.
      u32(0xFFFF0000);
      u32(0x0000FFFF);
    }
  }
  return b;
}

TEST(XSettings, TheIconThemeIsFoundAmongTheSettings) {
  // The icon theme comes last, so the reader has to step correctly over an integer, a colour and
  // another string to reach it.
  const std::vector<Setting> desktop = {{0, "Net/DoubleClickTime", ""},
                                        {2, "Gtk/Colour", ""},
                                        {1, "Net/ThemeName", "Greybird"},
                                        {1, "Net/IconThemeName", "elementary-xfce"}};
  EXPECT_EQ(xdg::XSettingsIconTheme(Settings(desktop)), "elementary-xfce");
  EXPECT_EQ(xdg::XSettingsIconTheme(Settings(desktop, true)), "elementary-xfce");
  EXPECT_EQ(xdg::XSettingsIconTheme(Settings({{1, "Net/ThemeName", "Greybird"}})), "");
  // Cut anywhere, or with an unknown type, the data gives nothing and reads nothing beyond its end.
  const std::vector<uint8_t> whole = Settings(desktop);
  // Stops two bytes short of the whole: "elementary-xfce" has 15 bytes and one of padding, so a
  // cut of one byte would still leave the full name.
  for (size_t n = 0; n + 1 < whole.size(); ++n) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_EQ(xdg::XSettingsIconTheme(cut), "") << n;
  }
  // The length of an unknown type cannot be known, so the reader must give up even though a valid
  // icon theme follows.
  EXPECT_EQ(xdg::XSettingsIconTheme(Settings({{9, "Odd", ""}, {1, "Net/IconThemeName", "x"}})), "");
}

class XSettingsManager : public host_test::X11Test {
 protected:
  void TearDown() override {
    X11Test::TearDown();
    // The theme is held outside the fixture and would otherwise still be set for the tests that
    // follow.
    xdg::SetXSettingsTheme("");
  }
};

TEST_F(XSettingsManager, TheHostTakesTheThemeTheManagerPublishes) {
  if (!xc_) GTEST_SKIP() << xvfbError_;
  auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(xc_, xcb_intern_atom(xc_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  };
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data;
  const xcb_window_t manager = xcb_generate_id(xc_);
  xcb_create_window(xc_, XCB_COPY_FROM_PARENT, manager, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const std::vector<uint8_t> data = Settings({{1, "Net/IconThemeName", "Published"}});
  const xcb_atom_t settings = atom("_XSETTINGS_SETTINGS");
  // Format 8 keeps the server from swapping bytes; the data carries its own byte order.
  xcb_change_property(xc_, XCB_PROP_MODE_REPLACE, manager, settings, settings, 8, static_cast<uint32_t>(data.size()),
                      data.data());
  // Taken after the property is written, so whoever finds the owner of this selection also finds
  // its settings.
  xcb_set_selection_owner(xc_, manager, atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
  // The server handles one connection's requests in order, so this reply proves the ones before it
  // are done. The host connects separately and could otherwise look too early.
  std::free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));  // the server has it all
  Open(DefaultOptions());
  EXPECT_EQ(xdg::IconThemeName(), "Published");
  // Destroying the window also gives up the selection, so no manager is left on the server.
  xcb_destroy_window(xc_, manager);
  xcb_flush(xc_);
}

}  // namespace
