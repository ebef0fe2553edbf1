// Program files dropped by another program on a group window or on a group of the group list
// window: the new-program dialog opens for them, prefilled, and the programs it adds land where
// they were dropped. The drops come as the file drop message with a real record; the dialogs run
// their real modal loops and are answered from inside them.
#include <sys/stat.h>

#include "dialog_fixture.h"
#include "dialogs/templates.h"
#include "host/file_drop.h"
#include "launch/current_item.h"
#include "common/context.h"
#include "vantry/frame.h"
#include "views/list/list_view.h"

namespace {

using dialogs_test::DialogTest;
using pallaster::Starter;

class DropDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WithService([](programs::ProgramListService& s) {
      const uint32_t tools = s.CreateGroup("Tools", 0).ValueOr(0);
      ASSERT_TRUE(s.CreateGroup("Games", 0));
      ASSERT_TRUE(s.AddProgram(Program("Alpha"), tools));
      ASSERT_TRUE(s.AddProgram(Program("Beta"), tools));
    });
    StartWithDrives();
    tools_ = GroupClient("Tools");
    ASSERT_TRUE(tools_);
    for (const char* name : {"one.sh", "two.sh", "three.sh"}) {
      files_.push_back(WriteFile(std::string("bin/") + name, "#!/bin/sh\n"));
      ::chmod((dir_.Path() / "c/bin" / name).c_str(), 0755);
    }
  }

  // Each dialog that opens is noted (its identifier and the path it was given) and then answered
  // with a key. The next dialog opens only once the key has been taken, so a step that still finds
  // the dialog it answered comes again after the others.
  void AnswerDialogs(size_t n, uint16_t vk, uint16_t ch) {
    for (size_t i = 0; i < n; ++i) Then(AnswerStep(vk, ch, 200));
  }
  dialogs_test::Step AnswerStep(uint16_t vk, uint16_t ch, int tries) {
    return [this, vk, ch, tries](vantry::Hwnd dlg) {
      if ((!dlg || dlg == answered_) && tries > 0) {
        Then(AnswerStep(vk, ch, tries - 1));
        return;
      }
      answered_ = dlg;
      seen_.push_back(dlg ? vantry::QueryWindowId(dlg) : 0);
      paths_.push_back(dlg ? vantry::QueryDlgItemText(dlg, pallaster::kProgramPathField) : "");
      groups_.push_back(pallaster::Current().group);
      if (dlg) {
        owners_.push_back(vantry::QueryWindow(dlg, vantry::Relation::Owner));
        vantry::WindowInfo wi;
        vantry::QueryWindowInfo(dlg, wi);
        rects_.push_back(wi.rect);
      }
      if (dlg) dialogs_test::Key(vk, ch)(dlg);
    };
  }

  // Posts the file drop message with a record to the frame and runs the queue with the answers.
  void Drop(vantry::Hwnd client, gpi::Point desktop, const std::string& names, uint16_t oneStart = 0) {
    host::FileDrop d;
    d.at = desktop;
    d.fileKind = host::kFileKindPrograms;
    d.oneStart = oneStart;
    d.names = names;
    ASSERT_TRUE(host::DeliverFileDrop(vantry::QueryWindow(client, vantry::Relation::Parent), d));
    Command(Starter().groupListClient, 0);  // no command: the steps run inside the drop's dialogs
  }

  gpi::Point TitleOf(vantry::Hwnd client, int i) {
    const pallaster::RowBox b = pallaster::RowRect(client, *pallaster::TableOfClient(client), i, true);
    return vantry::MapPoint(client, vantry::kDesktop, {b.rect.xLeft + 4, (b.rect.yBottom + b.rect.yTop) / 2});
  }
  // A point beside the titles near the upper edge of row i: between row i - 1 and row i.
  gpi::Point Above(vantry::Hwnd client, int i) {
    const pallaster::RowBox b = pallaster::RowRect(client, *pallaster::TableOfClient(client), i, false);
    return vantry::MapPoint(client, vantry::kDesktop, {b.rect.xRight - 3, b.rect.yTop - 1});
  }

  std::vector<std::string> Titles(const std::string& group) {
    std::vector<std::string> out;
    for (const programs::GroupContent& g : Service().Snapshot().ValueOr({}))
      if (g.title == group)
        for (const auto& p : g.programs) out.push_back(p.title.value_or(""));
    return out;
  }

  // The titles of a window's items, in table order.
  static std::vector<std::string> WindowTitles(vantry::Hwnd client) {
    std::vector<std::string> out;
    if (const pallaster::ItemTable* t = pallaster::TableOfClient(client))
      for (const pallaster::ItemEntry& e : t->Entries()) out.push_back(e.title ? e.title : "");
    return out;
  }

  vantry::Hwnd tools_ = 0;
  vantry::Hwnd answered_ = 0;
  std::vector<std::string> files_;
  std::vector<uint16_t> seen_;
  std::vector<std::string> paths_;
  std::vector<uint32_t> groups_;
  std::vector<vantry::Hwnd> owners_;
  std::vector<gpi::Rect> rects_;

  // Every dialog noted was owned by the frame of the window the files were dropped on and opened
  // over it (issue 29: not at the lower left of the screen).
  void ExpectOpenedOver(vantry::Hwnd client) {
    const vantry::Hwnd frame = vantry::QueryWindow(client, vantry::Relation::Parent);
    vantry::WindowInfo wi;
    ASSERT_TRUE(vantry::QueryWindowInfo(frame, wi));
    const gpi::Rect f = wi.rect;
    ASSERT_FALSE(owners_.empty());
    for (size_t i = 0; i < owners_.size(); ++i) {
      EXPECT_EQ(owners_[i], frame) << i;
      const gpi::Rect& d = rects_[i];
      EXPECT_TRUE(d.xLeft < f.xRight && d.xRight > f.xLeft && d.yBottom < f.yTop && d.yTop > f.yBottom) << i;
    }
  }
};

TEST_F(DropDialog, ProgramsBetweenProgramsLandFirstAtTheDropAndTheRestAtTheEnd) {
  AnswerDialogs(3, vantry::VK_NEWLINE, '\r');
  Drop(tools_, Above(tools_, 1), files_[0] + "\n" + files_[1] + "\n" + files_[2] + "\n");
  EXPECT_EQ(seen_, (std::vector<uint16_t>{1002, 1002, 1002}));
  EXPECT_EQ(paths_, files_);
  const uint32_t tools = Service().FindGroup("Tools");
  EXPECT_EQ(groups_, (std::vector<uint32_t>{tools, tools, tools}));
  EXPECT_TRUE(leftOpen.empty());
  ExpectOpenedOver(tools_);
  EXPECT_EQ(Titles("Tools"), (std::vector<std::string>{"Alpha", "one.sh", "Beta", "two.sh", "three.sh"}));
  ASSERT_GE(WaitForItem(tools_, "three.sh"), 0);
}

TEST_F(DropDialog, ACancelledDialogLeavesThePlaceForTheNextProgram) {
  Then(AnswerStep(vantry::VK_ESC, 0, 200));
  Then(AnswerStep(vantry::VK_NEWLINE, '\r', 200));
  Drop(tools_, Above(tools_, 1), files_[0] + "\n" + files_[1]);
  EXPECT_EQ(seen_.size(), 2u);
  EXPECT_EQ(Titles("Tools"), (std::vector<std::string>{"Alpha", "two.sh", "Beta"}));
}

TEST_F(DropDialog, FilesOnAGroupOfTheGroupListAddToThatGroup) {
  pallaster::ItemTable* groups = GroupList();
  int games = -1;
  for (int i = 0; i < groups->count; ++i)
    if (std::string(groups->Entry(i).title) == "Games") games = i;
  ASSERT_GE(games, 0);
  const vantry::Hwnd list = Starter().groupListClient;

  AnswerDialogs(2, vantry::VK_NEWLINE, '\r');
  Drop(list, TitleOf(list, games), files_[0] + "\n" + files_[1]);
  EXPECT_EQ(seen_, (std::vector<uint16_t>{1002, 1002}));
  const uint32_t gamesHandle = Service().FindGroup("Games");
  EXPECT_EQ(groups_, (std::vector<uint32_t>{gamesHandle, gamesHandle}));
  EXPECT_EQ(Titles("Games"), (std::vector<std::string>{"one.sh", "two.sh"}));
  ExpectOpenedOver(list);

  // With one start the single dialog gets every name, newlines included.
  seen_.clear();
  paths_.clear();
  AnswerDialogs(1, vantry::VK_ESC, 0);
  Drop(list, TitleOf(list, games), files_[1] + "\n" + files_[2], 1);
  EXPECT_EQ(seen_, (std::vector<uint16_t>{1002}));
  ASSERT_EQ(paths_.size(), 1u);
  EXPECT_NE(paths_[0].find(files_[1]), std::string::npos);
  EXPECT_TRUE(leftOpen.empty());
}

// While the first dialog of a drop is up, another connection to the profile changes the list (as
// another process would) and the dialog's loop rebuilds the window's items; the drop then goes on
// with the item it was dropped on, found again, not with the item now at its old place.
TEST_F(DropDialog, FilesOnAGroupStayWithThatGroupWhenTheListChangesDuringADialog) {
  ASSERT_TRUE(Service().CreateGroup("Later", 0));
  ASSERT_TRUE(Eventually([&] { return GroupList()->count == 3; }));
  const vantry::Hwnd list = Starter().groupListClient;
  const uint32_t games = Service().FindGroup("Games");
  const int at = pallaster::FindItemByHandle(*GroupList(), games);
  ASSERT_EQ(at, 1);

  const dialogs_test::Step answer = AnswerStep(vantry::VK_NEWLINE, '\r', 200);
  Then([&, answer](vantry::Hwnd dlg) {
    ASSERT_TRUE(dlg);
    // "Tools", before "Games", leaves the list.
    WithService([](programs::ProgramListService& s) { ASSERT_TRUE(s.SetFlags(s.FindGroup("Tools"), programs::kFlagHidden)); });
    ASSERT_TRUE(Eventually([&] { return GroupList()->count == 2; })) << "the dialog's loop rebuilds the list";
    answer(dlg);
  });
  AnswerDialogs(1, vantry::VK_NEWLINE, '\r');
  Drop(list, TitleOf(list, at), files_[0] + "\n" + files_[1]);
  EXPECT_EQ(seen_, (std::vector<uint16_t>{1002, 1002}));
  EXPECT_EQ(groups_, (std::vector<uint32_t>{games, games}));
  EXPECT_EQ(Titles("Games"), (std::vector<std::string>{"one.sh", "two.sh"}));
  EXPECT_EQ(Titles("Later"), std::vector<std::string>{});
}

// Programs dropped between two programs: the first one added lands before the program it was
// dropped before, wherever that is after the change; when that one has gone, at the end.
TEST_F(DropDialog, AProgramDroppedBeforeAnotherLandsBeforeItWhenTheGroupChangesDuringADialog) {
  struct Case {
    const char* removed;
    std::vector<std::string> titles;
  } cases[] = {
      {"Alpha", {"Beta", "one.sh", "Gamma", "two.sh"}},
      {"Gamma", {"Alpha", "Beta", "one.sh", "two.sh"}},
  };
  const uint32_t tools = Service().FindGroup("Tools");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    // The group holds Alpha, Beta and Gamma.
    for (const std::string& title : Titles("Tools")) ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(tools, title)));
    for (const char* title : {"Alpha", "Beta", "Gamma"}) ASSERT_TRUE(Service().AddProgram(Program(title), tools));
    ASSERT_TRUE(Eventually([&] { return WindowTitles(tools_) == std::vector<std::string>{"Alpha", "Beta", "Gamma"}; }));

    const dialogs_test::Step answer = AnswerStep(vantry::VK_NEWLINE, '\r', 200);
    const std::string removed = c.removed;
    Then([&, answer, removed](vantry::Hwnd dlg) {
      ASSERT_TRUE(dlg);
      WithService([&](programs::ProgramListService& s) { ASSERT_TRUE(s.RemoveProgram(s.FindProgram(tools, removed))); });
      ASSERT_TRUE(Eventually([&] { return pallaster::TableOfClient(tools_)->count == 2; }))
          << "the dialog's loop rebuilds the window's items";
      answer(dlg);
    });
    AnswerDialogs(1, vantry::VK_NEWLINE, '\r');
    answered_ = 0;
    Drop(tools_, Above(tools_, 2), files_[0] + "\n" + files_[1]);
    EXPECT_EQ(seen_.size(), 2u);
    EXPECT_EQ(Titles("Tools"), c.titles);
    ASSERT_GE(WaitForItem(tools_, "two.sh"), 0);
    seen_.clear();
  }
}

TEST_F(DropDialog, TheDragOverQueryAnswersWhereFilesWouldGo) {
  const vantry::Hwnd frame = vantry::QueryWindow(tools_, vantry::Relation::Parent);
  auto query = [&](uint16_t kind, gpi::Point at) {
    return vantry::SendMsg(frame, vantry::kMsgFileDragOver, vantry::MakeParam(kind, 0), vantry::PointParam(at));
  };
  EXPECT_EQ(query(host::kFileKindPrograms, Above(tools_, 1)), 1);  // programs between programs
  EXPECT_EQ(query(host::kFileKindOther, Above(tools_, 1)), 0);     // other files only on a program
  EXPECT_EQ(query(host::kFileKindOther, TitleOf(tools_, 0)), 1);
  EXPECT_EQ(query(host::kFileKindPrograms, TitleOf(tools_, 1)), 1);
  EXPECT_EQ(vantry::QueryCursor(), tools_);  // the mark stays until the next test or the drop
}

}  // namespace
