// Writers of an item window's own records in the profile: its view, its minimize-on-use setting
// and its position. The readers live with their users (window creation, the launch part).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profile/profile.h"
#include "vantry/vantry.h"

namespace pallaster {

// The application name of a group window's records: its group's title, found through the group
// list's entry whose window is this frame. Empty when there is none.
std::string GroupTitleOfFrame(vantry::Hwnd frame);

// Stores the view as "CurrentView" (under the caption for the group list window, else under the
// group's title). A failed write shows message 222 owned by the client; answers false then.
bool WriteView(vantry::Hwnd client, uint16_t view);

// Stores the minimize-on-use setting (8 or 0) as "MinimizeOnRun" for the group list window or as
// the group's "MinOnUse". A failed write shows message 222 owned by the client; answers false then.
bool WriteMinimizeOnUse(vantry::Hwnd client, uint16_t value);

// The window's view stored as "CurrentView" under app; the Name view when it is missing or names
// no view.
uint16_t ReadView(std::string_view app);

// The "WindowPos" record under app; none when it is missing or has another size.
std::optional<profile::WindowPos> ReadWindowPos(std::string_view app);

// Removes the "WindowPos" record under app (a renamed group takes its position along).
bool DeleteWindowPos(std::string_view app);

// Writes the frame's "WindowPos": the given record, or without one the frame's current position
// (a minimized frame: its restore rectangle, with its corner as the icon position). Write
// failures are not reported.
void SaveWindowPos(vantry::Hwnd frame, const profile::WindowPos* record);

}  // namespace pallaster
