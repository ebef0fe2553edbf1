// Item windows: the group list window and the group windows. Each is a standard frame whose client
// has the class "StarterWindow" (GROUPWNDPROC) and the window's ItemTable as its window data; the
// frame's user word holds the ProgramHandle of the window's group.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/itemtable.h"
#include "profile/profile.h"
#include "vantry/vantry.h"

namespace pallaster {

inline constexpr std::string_view kStarterWindowClass = "StarterWindow";
inline constexpr std::string_view kFakeDesktopClass = "Fake Desktop";

// Creates the window for a group (programs::kGroupList: the group list window) titled from name;
// stores the frame in *out before the items are filled. Answers the frame, 0 on failure.
vantry::Hwnd CreateItemWindow(uint32_t handle, const char* name, uint32_t* out);

// Places a new frame from its stored "WindowPos" (under "VY_ProgramStarter" for the group list
// window, else under name), or at x, y, cx, cy with fl when there is none. The group list window
// stays hidden: start-up shows it last.
void ApplySavedWindowPos(vantry::Hwnd frame, const char* name, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t fl);
// The same in two steps: the saved place (none without a record), then the window put there or,
// without one, at the rectangle given.
std::optional<profile::WindowPos> SavedWindowPos(vantry::Hwnd frame, const char* name);
void ApplyWindowPos(vantry::Hwnd frame, const std::optional<profile::WindowPos>& pos, int32_t x, int32_t y,
                    int32_t cx, int32_t cy, uint32_t fl);

// Row height of the table's view: Name icon height + 2 x border height, Text the line height.
uint16_t ViewRowHeight(const ItemTable& table);

// Enters the frame in the task list (title cut to 60 bytes) and keeps the entry in the table; the
// group list window is also announced to the task-list window as the program starter.
void AddTaskListEntry(vantry::Hwnd frame, std::string_view title, bool isGroupList, ItemTable& table);
// Retitles a task-list entry (cut to 60 bytes).
void SetTaskListTitle(uint32_t entry, std::string_view title);

vantry::MResult GROUPWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);
vantry::MResult GROUPFRAMEWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);
vantry::MResult FAKEDESKTOPWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

// Set when the process starts: the first move of the minimized group list window puts its icon
// at the lower right corner of the screen.
void SetReminimizePending(bool pending);
void ReminimizeGroupList(vantry::Hwnd frame);

// Releases what a window's items own (icons, titles, the parked horizontal scroll bar).
void ReleaseWindowItems(vantry::Hwnd frame);

// A minimized window takes list-view items dropped on its icon.
bool AcceptsDropWhenMinimized(vantry::Hwnd window);

// After a group window closed: its group item forgets it, and a group list window that was
// minimized on use is restored.
void ForgetGroupWindow(vantry::Hwnd frame);

// Opens the groups marked to open at start-up, last to first, or the selected group when none is
// marked; creates "Main Group" when the list is empty. Non-zero on success.
int OpenStartupGroups();

}  // namespace pallaster
