// Menus 1 (the group list window) and 2 (group windows) and their accelerator tables, built from
// the command table's rows they are given: here is only which menu shows which commands, in what
// order.
#include <span>

#include "common/command_ids.h"
#include "common/command_table.h"
#include "resources/resources.h"
#include "vantry/resources.h"
#include "vantry/vantry.h"

namespace pallaster {

namespace {

using vantry::MenuItemTemplate;

// One place in a pull-down: a command, or a separator (0).
struct MenuSlot {
  // Command 0 is reserved for separators: BuildMenu looks up no command row for it and leaves the
  // text empty.
  uint16_t command = 0;
  // Text is the default, so an ordinary item needs only its command, as in {kCmdOpenGroup}.
  uint16_t style = vantry::MIS_TEXT;
};
constexpr MenuSlot kSeparator{0, vantry::MIS_SEPARATOR};

// The span only points at the item array, which therefore has to outlive the layout; the arrays
// below are namespace constants and do.
struct PullDownLayout {
  uint16_t id;
  std::span<const MenuSlot> items;
};

constexpr MenuSlot kGroupItems[] = {{kCmdOpenGroup}, kSeparator, {kCmdNewGroup}, {kCmdDeleteGroup},
                                    {kCmdGroupProperties}, kSeparator, {kCmdGroupListMinimizeOnUse}};
constexpr MenuSlot kProgramItems[] = {{kCmdOpenProgram}, kSeparator, {kCmdNewProgram}, {kCmdCopyProgram},
                                      {kCmdDeleteProgram}, {kCmdProgramProperties}, {kCmdGroupMinimizeOnUse}};
// Both kMenu1 and kMenu2 use this array, so a change here alters the View pull-down of the group
// list and of the group windows alike.
constexpr MenuSlot kViewItems[] = {{kCmdViewIcon}, {kCmdViewName}, {kCmdViewText}, kSeparator,
                                   {kCmdAutoArrange}, {kCmdArrangeNow}, {kCmdSaveIconPositions}};
constexpr MenuSlot kDesktopItems[] = {{kCmdTile}, {kCmdCascade}, {kCmdArrangeIcons}, kSeparator,
                                      {kCmdSave}, {kCmdCloseAll}, {kCmdShutdown}};
constexpr MenuSlot kGroupListHelpItems[] = {{kCmdHelpForHelp}, {kCmdExtendedHelp}, {kCmdKeysHelp},
                                            {kCmdHelpIndex}, kSeparator, {kCmdAbout}};
// Item 504 carries no item-type flags in this menu.
constexpr MenuSlot kGroupHelpItems[] = {{kCmdHelpForHelp}, {kCmdExtendedHelp}, {kCmdKeysHelp}, {kCmdHelpIndex, 0}};

constexpr PullDownLayout kMenu1[] = {{kMenuGroup, kGroupItems},
                                     {kMenuView, kViewItems},
                                     {kMenuDesktop, kDesktopItems},
                                     {kMenuHelp, kGroupListHelpItems}};
constexpr PullDownLayout kMenu2[] = {{kMenuProgram, kProgramItems}, {kMenuView, kViewItems}, {kMenuHelp, kGroupHelpItems}};

MenuItemTemplate Item(uint16_t id, std::string_view text, uint16_t style) {
  MenuItemTemplate i;
  i.id = id;
  i.text = std::string(text);
  i.style = style;
  return i;
}

// Walks the layout in order and takes only the texts from the rows. For kMenu2 that gives three
// top-level items, each flagged as a submenu and holding its slots in array order. A pull-down or
// command without a row still gets its item, with its identifier but an empty text, so a new slot
// needs a matching row to be readable.
vantry::MenuTemplate BuildMenu(std::span<const PullDownLayout> layout, std::span<const CommandInfo> commands,
                              std::span<const PullDownInfo> pullDowns) {
  vantry::MenuTemplate menu;
  for (const PullDownLayout& p : layout) {
    const PullDownInfo* pull = FindPullDown(pullDowns, p.id);
    MenuItemTemplate m = Item(p.id, pull ? pull->text : "", vantry::MIS_TEXT | vantry::MIS_SUBMENU);
    for (const MenuSlot& slot : p.items) {
      const CommandInfo* c = slot.command ? FindCommand(commands, slot.command) : nullptr;
      m.submenu.push_back(Item(slot.command, c ? c->text : "", slot.style));
    }
    menu.items.push_back(std::move(m));
  }
  return menu;
}

// Here the order is that of the command rows, not of the menus, and a command needs no menu slot
// to have a key. The table argument is a mask: a row whose key.tables shares a bit with both masks
// lands in both accelerator tables.
vantry::AccelTable BuildAccelTable(std::span<const CommandInfo> commands, uint8_t table) {
  vantry::AccelTable keys;
  for (const CommandInfo& c : commands)
    if (c.key.vk && (c.key.tables & table))
      keys.entries.push_back({static_cast<uint16_t>(vantry::AF_VIRTUALKEY | c.key.modifiers), c.key.vk, c.id});
  return keys;
}

}  // namespace

// A menu and its accelerator table are registered under the same number, 1 for the group list and
// 2 for group windows, so the two calls for one window kind have to keep the same constant.
void RegisterMenusAndAccelerators(std::span<const CommandInfo> commands, std::span<const PullDownInfo> pullDowns) {
  vantry::RegisterMenu(kGroupListResource, BuildMenu(kMenu1, commands, pullDowns));
  vantry::RegisterMenu(kGroupWindowResource, BuildMenu(kMenu2, commands, pullDowns));
  vantry::RegisterAccelTable(kGroupListResource, BuildAccelTable(commands, kKeysGroupList));
  vantry::RegisterAccelTable(kGroupWindowResource, BuildAccelTable(commands, kKeysGroupWindow));
}

// The answer is that of RegisterPointers alone; the string, menu and accelerator steps before it
// return nothing to check.
bool RegisterProgramResources(std::span<const CommandInfo> commands, std::span<const PullDownInfo> pullDowns) {
  RegisterStringTable();
  RegisterMenusAndAccelerators(commands, pullDowns);
  return RegisterPointers();
}

}  // namespace pallaster
