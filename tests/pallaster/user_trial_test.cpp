// Issue 29, tried as a user would: the pallaster binary on a headless screen with a real profile,
// driven by key chords and read back through its dump. Alt and Ctrl letters reach the menus in the
// list views; the Delete key leaves the last group alone; dialogs and message boxes appear over
// the window they belong to and stay on the screen.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "programs/programs.h"
#include "whole_run.h"

namespace {

using pallaster_test::ReadJson;
using pallaster_test::RunPallaster;
using pallaster_test::TempDir;

constexpr uint16_t kName = 401, kText = 403;

struct GroupSpec {
  std::string title;
  std::vector<std::string> programs;
  bool startup = false;
  std::optional<profile::WindowPos> pos;  // the group window's saved place
};
GroupSpec G(std::string title, std::vector<std::string> programs = {}, bool startup = false,
            std::optional<profile::WindowPos> pos = std::nullopt) {
  return {std::move(title), std::move(programs), startup, pos};
}

// The profile "p.db" of the folder with these groups, each shown in `view`; the group list window
// shows its groups in `view` as well.
void MakeProfile(const TempDir& dir, const std::vector<GroupSpec>& groups, uint16_t view = kName) {
  auto opened = profile::ProfileStore::Open((dir.Path() / "p.db").string());
  ASSERT_TRUE(opened.store) << opened.message;
  auto service = programs::ProgramListService::Open(*opened.store);
  ASSERT_TRUE(service);
  const uint8_t v[2] = {static_cast<uint8_t>(view & 0xFF), static_cast<uint8_t>(view >> 8)};
  ASSERT_TRUE(opened.store->WriteBinary("Pallaster", "CurrentView", v));
  for (const GroupSpec& g : groups) {
    const uint32_t h = service->CreateGroup(g.title, 0).ValueOr(0);
    ASSERT_TRUE(h) << g.title;
    if (g.startup) {
      ASSERT_TRUE(service->SetFlags(h, programs::kFlagOpenAtStartup));
    }
    for (const std::string& p : g.programs) {
      programs::ProgramDefinition def;
      def.type = programs::kTypeVantry;
      def.title = p;
      def.executable = "/bin/true";
      std::vector<uint8_t> b(programs::DetailsSize(def));
      programs::WriteDetails(def, b);
      ASSERT_TRUE(service->AddProgram(b, h)) << p;
    }
    ASSERT_TRUE(opened.store->WriteBinary(g.title, "CurrentView", v));
    if (g.pos) {
      uint8_t bytes[profile::WindowPos::kSize];
      ASSERT_TRUE(profile::WriteWindowPos(*g.pos, bytes));
      ASSERT_TRUE(opened.store->WriteBinary(g.title, "WindowPos", bytes));
    }
  }
}

// The item window with this title in a dump ("Pallaster" for the group list window).
const nlohmann::json* ItemWindow(const nlohmann::json& dump, const std::string& title) {
  for (const nlohmann::json& w : dump["itemWindows"])
    if (w["title"] == title) return &w;
  return nullptr;
}
std::string SelectedTitle(const nlohmann::json& window) {
  for (const nlohmann::json& it : window["items"])
    if (it["selected"] == true) return it["title"];
  return "";
}
std::vector<int> Ids(const nlohmann::json& dump) {
  std::vector<int> out;
  for (const nlohmann::json& d : dump["dialogs"]) out.push_back(d["id"]);
  return out;
}

struct Box {
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return top - bottom; }
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.left << "," << b.bottom << "," << b.right << "," << b.top << "]";
}
Box BoxOf(const nlohmann::json& rect) { return {rect[0], rect[1], rect[2], rect[3]}; }
std::optional<Box> WindowRect(const nlohmann::json& dump, uint64_t handle) {
  for (const nlohmann::json& w : dump["windows"])
    if (w["handle"] == handle) return BoxOf(w["rect"]);
  return std::nullopt;
}

// The group list window's title bar (it starts at the top left of the screen, beside the first
// group window); a click there makes it the active window.
const std::string kActivateGroupList = "click 100 755\n";

// Alt+letter and Ctrl+letter in the Name and Text views: the menus open, the selection stays. A
// plain letter still searches. In both windows the selected item is not the one the letter names,
// so a search would show as a changed selection.
TEST(UserTrial, AltAndCtrlLettersGoToTheMenusInTheListViews) {
  struct Case {
    std::string what;
    uint16_t view;
    bool groupList;     // else the "Games" group window, which has the focus after start-up
    std::string keys;   // the key command
    int dialog;         // the dialog that must be open afterwards, 0 for none
    std::string selected;
  } cases[] = {
      {"group list, Name view: Alt+G, N adds a group", kName, true, "key Alt+G N", 1004, "Accessories"},
      {"group list, Text view: Alt+G, N adds a group", kText, true, "key Alt+G N", 1004, "Accessories"},
      {"group list: Ctrl+G is no search", kName, true, "key Ctrl+G", 0, "Accessories"},
      {"group list: a plain g still searches", kName, true, "key g", 0, "Games"},
      {"group list: Shift+G is a plain capital letter", kText, true, "key Shift+G", 0, "Games"},
      {"group window, Name view: Alt+P, N adds a program", kName, false, "key Alt+P N", 1002, "Calculator"},
      {"group window, Text view: Alt+P, N adds a program", kText, false, "key Alt+P N", 1002, "Calculator"},
      {"group window: Ctrl+P is no search", kText, false, "key Ctrl+P", 0, "Calculator"},
      {"group window: a plain p still searches", kName, false, "key p", 0, "Paint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeProfile(dir,
                                        {G("Accessories"), G("Games", {"Calculator", "Paint"}, true), G("Graphics")},
                                        c.view));
    const auto before = dir.Path() / "before.json", after = dir.Path() / "after.json";
    const std::string script = (c.groupList ? kActivateGroupList : "") + "dump " + before.string() + "\n" + c.keys +
                               "\ndump " + after.string() + "\n";
    ASSERT_EQ(RunPallaster(dir, script), 0);
    const std::string window = c.groupList ? "Pallaster" : "Group - Games";
    const nlohmann::json b = ReadJson(before), a = ReadJson(after);
    ASSERT_TRUE(ItemWindow(b, window));
    ASSERT_TRUE(ItemWindow(a, window));
    EXPECT_EQ(SelectedTitle(*ItemWindow(b, window)), c.groupList ? "Accessories" : "Calculator");
    EXPECT_EQ(SelectedTitle(*ItemWindow(a, window)), c.selected);
    EXPECT_EQ(Ids(a), c.dialog ? std::vector<int>{c.dialog} : std::vector<int>{});
  }
}

// The titles of the groups stored in the folder's profile, in listed order.
std::vector<std::string> StoredGroups(const TempDir& dir) {
  auto opened = profile::ProfileStore::Open((dir.Path() / "p.db").string());
  if (!opened.store) return {};
  auto service = programs::ProgramListService::Open(*opened.store);
  if (!service) return {};
  const auto sized = service->QueryTitles(programs::kGroupList, {}).ValueOr({});
  const uint32_t count = sized.count;
  std::vector<uint8_t> buffer(sized.bytes);
  if (buffer.empty() || !service->QueryTitles(programs::kGroupList, buffer)) return {};
  std::vector<std::string> titles;
  if (auto entries = programs::ReadTitles(buffer, count)) {
    for (const auto& e : *entries) titles.emplace_back(e.title);
  }
  return titles;
}

// The Delete key is the accelerator of Delete Group: with one group left it must do what the
// disabled menu item does, nothing. "d" then presses the dialog's ~Delete button if one opened.
TEST(UserTrial, TheDeleteKeyLeavesTheLastGroup) {
  struct Case {
    std::vector<std::string> groups;
    std::vector<int> dialogs;  // open after Delete
    std::vector<std::string> left;
  } cases[] = {
      {{"Only"}, {}, {"Only"}},
      {{"First", "Second"}, {1005}, {"Second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups.size());
    TempDir dir;
    std::vector<GroupSpec> groups;
    for (const std::string& g : c.groups) groups.push_back(G(g));
    ASSERT_NO_FATAL_FAILURE(MakeProfile(dir, groups));
    const auto open = dir.Path() / "open.json", end = dir.Path() / "end.json";
    ASSERT_EQ(RunPallaster(dir, kActivateGroupList + "key Delete\ndump " + open.string() +
                                    "\nkey d\ndump " + end.string() + "\n"),
              0);
    EXPECT_EQ(Ids(ReadJson(open)), c.dialogs);
    EXPECT_TRUE(Ids(ReadJson(end)).empty());
    // The stored list, not the window: the window learns of the delete from a change notice that
    // arrives in real time, after the run may have ended.
    EXPECT_EQ(StoredGroups(dir), c.left);
  }
}

// Dialogs count their template's place from their owner's frame and are then kept on the screen;
// message boxes are centred over their owner's frame, also kept on the screen.
TEST(UserTrial, DialogsAndMessageBoxesOpenOverTheirWindows) {
  // A group window whose saved place is the upper right corner of the 1024 x 768 screen.
  profile::WindowPos corner;
  corner.flags = profile::WindowPos::kFlagMove | profile::WindowPos::kFlagSize | profile::WindowPos::kFlagShow;
  corner.x = 820;
  corner.y = 560;
  corner.cx = 200;
  corner.cy = 200;
  struct Case {
    std::string what;
    std::string owner;  // the item window whose frame owns the dialog
    std::string keys;
    int dialog;
    // Where the dialog's lower-left corner lies from the owner frame's, when it fits on the screen.
    std::optional<std::pair<int, int>> offset;
    bool centred;  // a message box: centred over the frame
  } cases[] = {
      {"Close all", "Pallaster", kActivateGroupList + "key Alt+D a", 1011, std::pair{39, 41}, false},
      {"Shutdown", "Pallaster", kActivateGroupList + "key Alt+D d", 1013, std::pair{39, 41}, false},
      {"New Group", "Pallaster", kActivateGroupList + "key Alt+G N", 1004, std::nullopt, false},
      {"About", "Pallaster", kActivateGroupList + "key Alt+H a", 1010, std::nullopt, false},
      {"Delete program (message box)", "Group - Games", "key Delete", 206, std::nullopt, true},
      {"Add Program in the corner window", "Group - Corner", "click 900 750\nkey Alt+P N", 1002, std::nullopt, false},
      {"Delete program in the corner window", "Group - Corner", "click 900 750\nkey Delete", 206, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(
        MakeProfile(dir, {G("Games", {"Calculator", "Paint"}, true), G("Corner", {"Clock"}, true, corner)}));
    const auto dump = dir.Path() / "d.json";
    ASSERT_EQ(RunPallaster(dir, c.keys + "\ndump " + dump.string() + "\n"), 0);
    const nlohmann::json j = ReadJson(dump);
    ASSERT_EQ(Ids(j), std::vector<int>{c.dialog});
    const nlohmann::json* owner = ItemWindow(j, c.owner);
    ASSERT_TRUE(owner);
    const std::optional<Box> frame = WindowRect(j, (*owner)["frame"].get<uint64_t>());
    ASSERT_TRUE(frame);
    const Box d = BoxOf(j["dialogs"][0]["rect"]);
    // Wholly on the screen, and over its window: the two meet.
    EXPECT_GE(d.left, 0) << d;
    EXPECT_GE(d.bottom, 0) << d;
    EXPECT_LE(d.right, 1024) << d;
    EXPECT_LE(d.top, 768) << d;
    EXPECT_LT(d.left, frame->right) << d << " over " << *frame;
    EXPECT_GT(d.right, frame->left) << d << " over " << *frame;
    EXPECT_LT(d.bottom, frame->top) << d << " over " << *frame;
    EXPECT_GT(d.top, frame->bottom) << d << " over " << *frame;
    if (c.offset) {
      EXPECT_EQ(d.left - frame->left, c.offset->first) << d << " from " << *frame;
      EXPECT_EQ(d.bottom - frame->bottom, c.offset->second) << d << " from " << *frame;
    }
    if (c.centred) {
      // Centred where that keeps it on the screen; pushed in from the edge where it does not.
      const int32_t cx = std::clamp(frame->left + (frame->Width() - d.Width()) / 2, 0, 1024 - d.Width());
      const int32_t cy = std::clamp(frame->bottom + (frame->Height() - d.Height()) / 2, 0, 768 - d.Height());
      EXPECT_EQ(d.left, cx) << d << " over " << *frame;
      EXPECT_EQ(d.bottom, cy) << d << " over " << *frame;
    }
  }
}

}  // namespace
