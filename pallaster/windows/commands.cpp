/*
 * Runs the commands of the item windows' menus and keys, all described in one constant table.
 * DispatchCommand finds the entry for an id and calls its handler with the window, its frame, the
 * id and a handle to the item table. Handlers ask that handle for the table again after a dialog
 * or box, since the table may be gone by then. Dialogs share the current item: DispatchCommand
 * sets its group, and PrepareCurrentItem must set its program and title before a program is
 * changed, copied or deleted. InitItemMenu sets the marks and enabled states of the menus, and
 * SwitchView changes between the Icon, Name and Text views.
 */
#include "windows/commands.h"

#include "desktop/arrange.h"
#include "desktop/save.h"
#include "desktop/shutdown.h"
#include "dialogs/about_dialog.h"
#include "dialogs/copy_dialog.h"
#include "dialogs/group_dialogs.h"
#include "dialogs/program_dialog.h"
#include "dialogs/templates.h"
#include "help/help.h"
#include "launch/current_item.h"
#include "launch/details_buffer.h"
#include "launch/minimize_on_use.h"
#include "launch/open_item.h"
#include "model/settings.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/command_table.h"
#include "windows/item_window.h"
#include "common/messages.h"
#include "windows/system_menu.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "vantry/menu.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

// The table's flag counts only once kTableMinimizeKnown is set; until then the answer comes from
// the stored setting.
bool MinimizeOnUseOn(vantry::Hwnd window, const ItemTable& table) {
  if (!(table.flags & kTableMinimizeKnown)) return ReadMinimizeOnUse(window) != 0;
  return (table.flags & kTableMinimizeOnUse) != 0;
}

// Leaving the Icon view: the list views scroll vertically only.
void LeaveIconView(ItemTable& table, vantry::Hwnd frame) {
  // The Icon view may have left the bar disabled or under another parent. The list views need it
  // enabled and owned by the frame before the frame update below.
  if (table.verticalScrollBar) {
    vantry::EnableWindow(table.verticalScrollBar, true);
    if (vantry::QueryWindow(table.verticalScrollBar, vantry::Relation::Parent) != frame)
      vantry::SetParent(table.verticalScrollBar, frame, false);
  }
  // The horizontal bar is hidden and parked under the object window rather than destroyed, so its
  // handle in the table stays usable.
  if (table.horizontalScrollBar) {
    vantry::ShowWindow(table.horizontalScrollBar, false);
    vantry::SetParent(table.horizontalScrollBar, vantry::kObject, false);
  }
  // The flag is up just while the frame handles the update. SendMsg returns after the handling is
  // done, so clearing it on the next line is early enough.
  table.iconFlags |= kIconScrollUpdateRunning;
  vantry::SendMsg(frame, vantry::FM_UPDATEFRAME, vantry::FCF_VERTSCROLL | vantry::FCF_HORZSCROLL);
  table.iconFlags &= static_cast<uint8_t>(~kIconScrollUpdateRunning);
}

// The dialogs that work in a DetailsBuffer of their own, allocated for the dialog's time.
void RunWithDetailsBuffer(vantry::Hwnd frame, uint16_t dialog, vantry::WindowProc proc) {
  // The buffer belongs to this function and the dialog gets a bare pointer to it. That holds
  // because DlgBox returns only when the dialog has ended; the pointer must not be kept beyond
  // that.
  std::unique_ptr<DetailsBuffer> buffer = CreateDetailsBuffer();
  if (!buffer) {
    ShowMessage(0, 290, MessageBoxStyle::Stop, nullptr);
    return;
  }
  vantry::DlgBox(vantry::kDesktop, frame, proc, dialog, reinterpret_cast<vantry::MParam>(buffer.get()));
}

// The handlers of the command table.

void Open(const CommandCall& c) { OpenItem(c.window, c.held.Table(), -1, {}); }

void NewProgram(const CommandCall& c) {
  // The request lives on the stack, which is enough as the dialog is over before this function
  // returns.
  ProgramDialogRequest request{0, {}, "", kCmdNewProgram};
  vantry::DlgBox(vantry::kDesktop, c.frame, CHANGEPROGRAMDLGPROC, kProgramDialog,
                 reinterpret_cast<vantry::MParam>(&request));
  // The added program comes at the end; it is the selected one after the next refresh.
  if (ItemTable* t = c.held.Table()) t->current = t->count;
}

void ProgramProperties(const CommandCall& c) {
  // This fills Current().title, which the request on the next line reads, so the order matters.
  // Without a table or items there is nothing to show and no dialog opens.
  if (!PrepareCurrentItem(c.held.Table())) return;
  ProgramDialogRequest request{0, c.held, Current().title, kCmdProgramProperties};
  vantry::DlgBox(vantry::kDesktop, c.frame, CHANGEPROGRAMDLGPROC, kProgramDialog,
                 reinterpret_cast<vantry::MParam>(&request));
}

void CopyProgram(const CommandCall& c) {
  if (PrepareCurrentItem(c.held.Table())) RunWithDetailsBuffer(c.frame, kCopyProgramDialog, COPYPROGRAMDLGPROC);
}

void DeleteProgram(const CommandCall& c) {
  // The Delete key reaches here even where the menu item is disabled.
  const ItemTable* table = c.held.Table();
  // A protected table keeps its programs, the same rule by which InitItemMenu disables the menu
  // item.
  if (table && (table->flags & kTableProtected)) return;
  if (PrepareCurrentItem(table)) DeleteCurrentProgram(c.frame);
}

void NewGroup(const CommandCall& c) { RunWithDetailsBuffer(c.frame, kNewGroupDialog, ADDGROUPDLGPROC); }

void DeleteGroup(const CommandCall& c) {
  // The Delete key reaches here even where the menu item is disabled: the last group stays.
  const ItemTable* table = c.held.Table();
  if (!table || table->count <= 1) return;
  RunWithDetailsBuffer(c.frame, kDeleteGroupDialog, DELETEGROUPDLGPROC);
}

void GroupProperties(const CommandCall& c) { RunWithDetailsBuffer(c.frame, kGroupPropertiesDialog, RENAMEGROUPDLGPROC); }

void MinimizeOnUse(const CommandCall& c) {
  ItemTable* table = c.held.Table();
  if (!table) return;
  // The setting has to be read before it is flipped, or the flip would start from a flag that was
  // never loaded.
  if (!(table->flags & kTableMinimizeKnown)) ReadMinimizeOnUse(c.window);
  table->flags ^= kTableMinimizeOnUse;
  // The setting is stored as 8 for on and 0 for off. The table is fetched again after the write,
  // and marked as known only if the write succeeded.
  const uint16_t value = (table->flags & kTableMinimizeOnUse) ? 8 : 0;
  // The flipped setting stays in memory even when it cannot be stored; the failure's box runs a
  // loop, in which the window may go.
  if (WriteMinimizeOnUse(c.window, value))
    if (ItemTable* t = c.held.Table()) t->flags |= kTableMinimizeKnown;
}

void About(const CommandCall&) {
  vantry::DlgBox(vantry::kDesktop, Starter().groupListFrame, ZELLOGODLGPROC, kAboutDialog);
}

void Cascade(const CommandCall&) { Arrange(kArrangeCascade); }
void Tile(const CommandCall&) { Arrange(kArrangeTile); }
void ArrangeIcons(const CommandCall&) { Arrange(kArrangeIcons); }
void Save(const CommandCall&) { SaveCommand(); }
void Shutdown(const CommandCall&) { ShutdownCommand(); }
void CloseAll(const CommandCall&) { CloseAllCommand(); }

void View(const CommandCall& c) {
  // The command's id is handed on as the view mode, so the ids of the three view commands have to
  // equal the kView values. SwitchView ignores other numbers.
  if (ItemTable* table = c.held.Table()) SwitchView(c.command, c.window, c.frame, *table);
}

void ArrangeNow(const CommandCall& c) {
  // The last argument, true, arranges all the icons anew; ShowReplacedItems passes false to keep
  // those already placed.
  LayoutIcons(c.window, c.held.Table(), nullptr, true);
  vantry::InvalidateRect(c.window, nullptr, false, true);
}

void AutoArrange(const CommandCall& c) {
  // Icons are arranged at once only if the toggle ended with the setting on. Turning it off leaves
  // them where they are.
  ToggleAutoArrange(c.frame, c.held.Table());
  // A failed write's box has run its loop since.
  if (const ItemTable* t = c.held.Table(); t && (t->flags & kTableAutoArrange)) ArrangeNow(c);
}

void SavePositions(const CommandCall& c) { SaveIconPositions(c.window, c.held.Table()); }

// The help commands do nothing without a help instance.
void HelpForHelp(const CommandCall&) {
  if (help::Hhi hi = Starter().helpInstance) help::DisplayPanel(hi, 0);
}
void ExtendedHelp(const CommandCall&) {
  if (help::Hhi hi = Starter().helpInstance) help::ShowExtendedHelp(hi);
}
void KeysHelp(const CommandCall&) {
  if (help::Hhi hi = Starter().helpInstance) help::ShowKeysHelp(hi);
}
void HelpIndex(const CommandCall&) {
  if (help::Hhi hi = Starter().helpInstance) help::ShowHelpIndex(hi);
}

using vantry::AF_ALT;
using vantry::AF_SHIFT;
using vantry::AF_SYSCOMMAND;
using vantry::VK_DELETE;
using vantry::VK_F10;
using vantry::VK_F11;
using vantry::VK_F2;
using vantry::VK_F4;
using vantry::VK_F5;
using vantry::VK_F9;
using vantry::VK_INSERT;
// Stands for no accelerator in the table below.
constexpr CommandKey kNoKey{};

// Menu texts, keys (and the accelerator tables they are in), help panels (0: none of its own),
// handlers, and whether the command acts while the window is minimized. Which menu shows a
// command, and where, is the menus' own data (resources/menus.cpp).
constexpr CommandInfo kCommands[] = {
    {kCmdOpenProgram,            "~Open\tEnter",           kNoKey,                            4,  Open,              false},
    {kCmdNewProgram,             "~New...",                kNoKey,                            5,  NewProgram,        false},
    {kCmdProgramProperties,      "~Properties...",         kNoKey,                            6,  ProgramProperties, false},
    {kCmdDeleteProgram,          "~Delete...\tDelete",     {VK_DELETE, 0, kKeysGroupWindow},  7,  DeleteProgram,     false},
    {kCmdCopyProgram,            "~Copy...",               kNoKey,                            8,  CopyProgram,       false},
    {kCmdNewGroup,               "~New...",                kNoKey,                            11, NewGroup,          false},
    {kCmdDeleteGroup,            "~Delete...\tDelete",     {VK_DELETE, 0, kKeysGroupList},    12, DeleteGroup,       false},
    {kCmdGroupProperties,        "~Properties...",         kNoKey,                            13, GroupProperties,   false},
    {kCmdGroupListMinimizeOnUse, "~Minimize on use",       kNoKey,                            16, MinimizeOnUse,     false},
    {kCmdGroupMinimizeOnUse,     "~Minimize on use",       kNoKey,                            9,  MinimizeOnUse,     false},
    {kCmdOpenGroup,              "~Open\tEnter",           kNoKey,                            15, Open,              false},
    // Alt+Insert is a system command that nothing acts on: the key is consumed.
    {kCmdConsumedKey, "", {VK_INSERT, AF_ALT | AF_SYSCOMMAND, kKeysGroupList}, 0, nullptr, false},
    {kCmdCascade,                "~Cascade all\tShift+F5", {VK_F5, AF_SHIFT, kKeysGroupList}, 63, Cascade,           true},
    {kCmdTile,                   "~Tile all\tShift+F4",    {VK_F4, AF_SHIFT, kKeysGroupList}, 64, Tile,              true},
    {kCmdArrangeIcons,           "Arrange ~icons",         kNoKey,                            69, ArrangeIcons,      false},
    {kCmdSave,                   "~Save...",               kNoKey,                            62, Save,              false},
    {kCmdShutdown,               "Shut~down...",           kNoKey,                            61, Shutdown,          false},
    {kCmdCloseAll,               "Close ~all...",          kNoKey,                            70, CloseAll,          false},
    {kCmdViewName,               "~Name",                  kNoKey,                            67, View,              false},
    {kCmdViewIcon,               "~Icon",                  kNoKey,                            0,  View,              false},
    {kCmdViewText,               "~Text",                  kNoKey,                            68, View,              false},
    {kCmdAutoArrange,            "~Auto Arrange",          kNoKey,                            0,  AutoArrange,       false},
    {kCmdArrangeNow,             "A~rrange Now",           kNoKey,                            0,  ArrangeNow,        false},
    {kCmdSaveIconPositions,      "~Save Icon Positions",   kNoKey,                            0,  SavePositions,     false},
    {kCmdHelpForHelp,            "~Help for help...",      {VK_F10, AF_SHIFT, kKeysBoth},     91, HelpForHelp,       false},
    {kCmdExtendedHelp,           "~Extended help...",      {VK_F2, 0, kKeysBoth},             92, ExtendedHelp,      false},
    {kCmdKeysHelp,               "~Keys help...",          {VK_F9, 0, kKeysBoth},             93, KeysHelp,          false},
    {kCmdHelpIndex,              "Help ~index...",         {VK_F11, 0, kKeysBoth},            94, HelpIndex,         false},
    {kCmdAbout,                  "~About...",              kNoKey,                            95, About,             false},
};

constexpr PullDownInfo kPullDowns[] = {
    {kMenuProgram, "~Program", 3},
    {kMenuGroup, "~Group", 10},
    {kMenuDesktop, "~Desktop", 60},
    {kMenuView, "~View", 66},
    {kMenuHelp, "~Help", 90},
};

}  // namespace

// The spans refer to constant arrays that last as long as the program, so callers may keep them.
std::span<const CommandInfo> CommandTable() { return kCommands; }
std::span<const PullDownInfo> PullDownTable() { return kPullDowns; }

// The call with two arguments goes to the general lookup over a given table, not back to this
// function.
const CommandInfo* FindCommand(uint16_t id) { return FindCommand(kCommands, id); }

// An unknown id is refused. Of the commands in the table, only Cascade and Tile act while the
// window is minimized.
bool CommandAllowedWhenMinimized(uint16_t command) {
  const CommandInfo* c = FindCommand(command);
  return c && c->whenMinimized;
}

// Copies the handle and title of the selected item into the current item. With no selection, or an
// index past the end, the first item is taken: selected 7 in a table of 5 gives entry 0. For a
// null or empty table it returns false and leaves the current item as it was.
bool PrepareCurrentItem(const ItemTable* table) {
  if (!table || table->count == 0) return false;
  const int i = table->selected >= 0 && table->selected < table->count ? table->selected : 0;
  Current().program = table->Entry(i).handle;
  SetCurrentTitle(table->Entry(i).title);
  return true;
}

// Works on the current item, so PrepareCurrentItem has to succeed first. Any answer but yes leaves
// the program and the current item alone.
void DeleteCurrentProgram(vantry::Hwnd frame) {
  CurrentItem& c = Current();
  if (ShowMessage(frame, 206, MessageBoxStyle::Confirm, c.title) != kBoxYes) return;
  WaitPointerOn();
  // A missing program list is reported in the same way as a removal that failed.
  if (!Starter().programList || !Starter().programList->RemoveProgram(c.program))
    ShowMessage(frame, 207, MessageBoxStyle::StopWithHelp, c.title);
  WaitPointerOff();
  // The handle is cleared whether or not the removal worked, so a later command has to prepare the
  // item again.
  c.program = 0;
}

void SwitchView(uint16_t view, vantry::Hwnd window, vantry::Hwnd frame, ItemTable& table) {
  if (table.viewMode == view) return;
  // Unknown modes are turned away before anything changes, so a stray id cannot leave the window
  // halfway between two views.
  if (view != kViewName && view != kViewIcon && view != kViewText) return;
  if (table.viewMode == kViewIcon) LeaveIconView(table, frame);
  CheckViewMenuItem(frame, table.viewMode, false);
  CheckViewMenuItem(frame, view, true);
  // The new mode is set before the calls below because row height and row geometry depend on it.
  table.viewMode = view;
  if (view == kViewIcon) {
    // SetRowHeight returns at once when the height is unchanged. Zero never equals a real row
    // height, so going back from the Icon view to a list always counts the rows and repaints.
    table.rowHeight = 0;
    EnterIconView(window, table);
  } else {
    SetRowHeight(window, table, ViewRowHeight(table));
  }
  // A failed write's box runs a loop, in which the window may go: the table is not used after.
  WriteView(window, view);
}

void DispatchCommand(vantry::Hwnd window, uint16_t command) {
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  // Handlers and their dialogs find the group here, so it is set before any of them runs. The
  // value is the one kept in the frame's user data.
  Current().group = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  // Commands run dialogs and boxes, whose loops may close the window or rebuild its items: the
  // table is asked for at each step.
  const TableHandle held(window);
  // Ids that are not in the table do nothing, and neither does kCmdConsumedKey, whose handler is
  // null.
  if (const CommandInfo* c = FindCommand(command); c && c->handler) c->handler({window, frame, command, held});
}

void InitItemMenu(vantry::Hwnd window, uint16_t submenuId, vantry::Hwnd submenu) {
  const ItemTable* table = TableOfClient(window);
  if (!table || !submenu) return;
  // Opening and copying need an item, adding needs a table that is not protected, and properties
  // and deletion need both. An empty protected group therefore has all five disabled.
  if (submenuId == kMenuProgram) {
    const bool on = MinimizeOnUseOn(window, *table);
    const bool empty = table->count == 0;
    const bool locked = (table->flags & kTableProtected) != 0;
    vantry::CheckMenuItem(submenu, kCmdGroupMinimizeOnUse, false, on);
    vantry::EnableMenuItem(submenu, kCmdOpenProgram, false, !empty);
    vantry::EnableMenuItem(submenu, kCmdNewProgram, false, !locked);
    vantry::EnableMenuItem(submenu, kCmdProgramProperties, false, !empty && !locked);
    vantry::EnableMenuItem(submenu, kCmdDeleteProgram, false, !empty && !locked);
    vantry::EnableMenuItem(submenu, kCmdCopyProgram, false, !empty);
  } else if (submenuId == kMenuGroup) {
    vantry::CheckMenuItem(submenu, kCmdGroupListMinimizeOnUse, false, MinimizeOnUseOn(window, *table));
    // The last group cannot be deleted: a count of 1 disables the item and 2 enables it.
    // DeleteGroup makes the same test for the Delete key.
    vantry::EnableMenuItem(submenu, kCmdDeleteGroup, false, table->count > 1);
  }
}

}  // namespace pallaster
