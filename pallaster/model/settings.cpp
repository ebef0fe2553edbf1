/*
 * Keeps the view, minimize-on-use and position records of the item windows in the profile. A
 * writer given a window first turns it into an application name: a fixed name or the caption for
 * the group list, the group's title for a group window. That title is looked up in the group
 * list's table, so a group window's records can be written only while an entry there names its
 * frame. The readers take the name ready-made and fall back to a default or to nothing when a
 * record is missing or has the wrong size.
 */
#include "model/settings.h"

#include "base/little_endian.h"
#include "model/itemtable.h"
#include "common/context.h"
#include "common/messages.h"
#include "vantry/frame.h"

namespace pallaster {

namespace {

// Holds the group list's minimize setting and position; its view goes under the caption instead,
// so the two names must not be swapped.
constexpr std::string_view kStarterApp = "VY_ProgramStarter";

bool IsGroupListClient(vantry::Hwnd client) { return client == Starter().groupListClient; }

bool WriteU16(const std::string& app, std::string_view key, uint16_t value) {
  // An empty name means the window's group was not found; the false makes Report show message 222.
  if (app.empty() || !Starter().profile) return false;
  uint8_t b[2];
  le::PutU16(b, 0, value);
  return Starter().profile->WriteBinary(app, key, b).Ok();
}

bool Report(vantry::Hwnd client, bool ok) {
  if (!ok) ShowMessage(client, 222, MessageBoxStyle::StopWithHelp, nullptr);
  return ok;
}

}  // namespace

std::string GroupTitleOfFrame(vantry::Hwnd frame) {
  ItemTable* groups = TableOfClient(Starter().groupListClient);
  // A zero frame must stop here, because entries of groups without an open window hold 0 too and
  // could match it.
  if (!groups || !frame) return {};
  const int i = FindItemByWindow(*groups, frame);
  return i >= 0 && groups->Entry(i).title ? std::string(groups->Entry(i).title) : std::string();
}

bool WriteView(vantry::Hwnd client, uint16_t view) {
  const std::string app = IsGroupListClient(client)
                              ? Starter().caption
                              : GroupTitleOfFrame(vantry::QueryWindow(client, vantry::Relation::Parent));
  return Report(client, WriteU16(app, "CurrentView", view));
}

bool WriteMinimizeOnUse(vantry::Hwnd client, uint16_t value) {
  const bool list = IsGroupListClient(client);
  const std::string app =
      list ? std::string(kStarterApp) : GroupTitleOfFrame(vantry::QueryWindow(client, vantry::Relation::Parent));
  return Report(client, WriteU16(app, list ? "MinimizeOnRun" : "MinOnUse", value));
}

uint16_t ReadView(std::string_view app) {
  uint8_t b[2] = {};
  if (!Starter().profile) return kViewName;
  auto n = Starter().profile->ReadBinary(app, "CurrentView", b);
  if (!n || *n != 2) return kViewName;
  const uint16_t v = le::GetU16(b, 0);
  return v == kViewName || v == kViewIcon || v == kViewText ? v : static_cast<uint16_t>(kViewName);
}

std::optional<profile::WindowPos> ReadWindowPos(std::string_view app) {
  if (!Starter().profile) return std::nullopt;
  auto bytes = Starter().profile->Read(app, "WindowPos");
  if (!bytes || bytes->size() != profile::WindowPos::kSize) return std::nullopt;
  return profile::ReadWindowPos(*bytes);
}

bool DeleteWindowPos(std::string_view app) {
  return Starter().profile && Starter().profile->WriteBinary(app, "WindowPos", {});
}

void SaveWindowPos(vantry::Hwnd frame, const profile::WindowPos* record) {
  if (!frame || !Starter().profile) return;
  const std::string app =
      frame == Starter().groupListFrame ? std::string(kStarterApp) : GroupTitleOfFrame(frame);
  if (app.empty()) return;
  profile::WindowPos pos;
  if (record) {
    pos = *record;
  } else {
    vantry::Swp swp;
    if (!vantry::QueryWindowPos(frame, swp)) return;
    // The window system reports only the state; the record holds a real place and size as well,
    // and says so, or applying it at the next start would leave the window without either.
    pos.flags = static_cast<uint16_t>(swp.fl | vantry::SWP_SIZE | vantry::SWP_MOVE);
    pos.x = static_cast<int16_t>(swp.x);
    pos.y = static_cast<int16_t>(swp.y);
    pos.cx = static_cast<int16_t>(swp.cx);
    pos.cy = static_cast<int16_t>(swp.cy);
    // For a minimized window swp holds the icon's place, so it is saved to xIcon and yIcon before
    // the restore rectangle overwrites x and y. An icon at 10, 5 with a restore corner at 100, 80
    // is stored as xIcon 10, yIcon 5, x 100, y 80.
    if (swp.fl & profile::WindowPos::kFlagMinimized) {
      pos.xIcon = pos.x;
      pos.yIcon = pos.y;
      // The window word is unsigned; the cast brings back the sign, so 65526 becomes -10 for a
      // window partly off the left edge.
      pos.x = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_XRESTORE));
      pos.y = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_YRESTORE));
      pos.cx = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_CXRESTORE));
      pos.cy = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_CYRESTORE));
    }
  }
  uint8_t bytes[profile::WindowPos::kSize];
  if (profile::WriteWindowPos(pos, bytes)) (void)Starter().profile->WriteBinary(app, "WindowPos", bytes);
}

}  // namespace pallaster
