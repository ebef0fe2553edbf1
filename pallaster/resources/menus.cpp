// Menus 1 (the group list window) and 2 (group windows) and their accelerator tables.
#include "resources/resources.h"
#include "vantry/resources.h"
#include "vantry/vantry.h"

namespace pallaster {

namespace {

using vantry::MenuItemTemplate;

MenuItemTemplate Item(uint16_t id, const char* text, uint16_t style = vantry::MIS_TEXT) {
  MenuItemTemplate i;
  i.id = id;
  i.text = text;
  i.style = style;
  return i;
}

MenuItemTemplate Separator() { return Item(0, "", vantry::MIS_SEPARATOR); }

MenuItemTemplate Pull(uint16_t id, const char* text, std::vector<MenuItemTemplate> items) {
  MenuItemTemplate p = Item(id, text, vantry::MIS_TEXT | vantry::MIS_SUBMENU);
  p.submenu = std::move(items);
  return p;
}

std::vector<MenuItemTemplate> ViewItems() {
  return {Item(402, "~Icon"), Item(401, "~Name"), Item(403, "~Text"), Separator(),
          Item(404, "~Auto Arrange"), Item(405, "A~rrange Now"), Item(406, "~Save Icon Positions")};
}

vantry::MenuTemplate Menu1() {
  return {{
      Pull(200, "~Group",
           {Item(207, "~Open\tEnter"), Separator(), Item(201, "~New..."), Item(202, "~Delete...\tDelete"),
            Item(204, "~Properties..."), Separator(), Item(205, "~Minimize on use")}),
      Pull(400, "~View", ViewItems()),
      Pull(300, "~Desktop",
           {Item(302, "~Tile all\tShift+F4"), Item(301, "~Cascade all\tShift+F5"), Item(303, "Arrange ~icons"),
            Separator(), Item(304, "~Save..."), Item(307, "Close ~all..."), Item(305, "Shut~down...")}),
      Pull(500, "~Help",
           {Item(501, "~Help for help..."), Item(502, "~Extended help..."), Item(503, "~Keys help..."),
            Item(504, "Help ~index..."), Separator(), Item(506, "~About...")}),
  }};
}

vantry::MenuTemplate Menu2() {
  return {{
      Pull(100, "~Program",
           {Item(101, "~Open\tEnter"), Separator(), Item(102, "~New..."), Item(105, "~Copy..."),
            Item(104, "~Delete...\tDelete"), Item(103, "~Properties..."), Item(206, "~Minimize on use")}),
      Pull(400, "~View", ViewItems()),
      // Item 504 carries no item-type flags in this menu.
      Pull(500, "~Help",
           {Item(501, "~Help for help..."), Item(502, "~Extended help..."), Item(503, "~Keys help..."),
            Item(504, "Help ~index...", 0)}),
  }};
}

vantry::AccelEntry Key(uint16_t vk, uint16_t command, uint16_t mods = 0) {
  return {static_cast<uint16_t>(vantry::AF_VIRTUALKEY | mods), vk, command};
}

}  // namespace

void RegisterMenusAndAccelerators() {
  vantry::RegisterMenu(kGroupListResource, Menu1());
  vantry::RegisterMenu(kGroupWindowResource, Menu2());
  // Alt+Insert is a system command that nothing acts on: the key is consumed.
  vantry::RegisterAccelTable(kGroupListResource,
                             {{Key(vantry::VK_INSERT, 255, vantry::AF_ALT | vantry::AF_SYSCOMMAND),
                               Key(vantry::VK_F10, 501, vantry::AF_SHIFT), Key(vantry::VK_F2, 502),
                               Key(vantry::VK_F4, 302, vantry::AF_SHIFT), Key(vantry::VK_F5, 301, vantry::AF_SHIFT),
                               Key(vantry::VK_F9, 503), Key(vantry::VK_F11, 504), Key(vantry::VK_DELETE, 202)}});
  vantry::RegisterAccelTable(kGroupWindowResource,
                             {{Key(vantry::VK_DELETE, 104), Key(vantry::VK_F2, 502), Key(vantry::VK_F9, 503),
                               Key(vantry::VK_F10, 501, vantry::AF_SHIFT), Key(vantry::VK_F11, 504)}});
}

bool RegisterProgramResources() {
  RegisterStringTable();
  RegisterMenusAndAccelerators();
  return RegisterPointers();
}

}  // namespace pallaster
