// Profile writes that fail while Pallaster runs: the profile file made read-only before start-up, a
// full disk, and the database held by another process. The minimize and view settings show 222 and
// keep their new values in memory; a program that cannot be removed shows 207 and stays.
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "child_process.h"
#include "reliability_fixture.h"

namespace {

using pallaster::Starter;
using reliability_test::BoxIds;
using reliability_test::Boxes;

enum class Fault { ReadOnlyFile, FullDisk, LockedByAnotherProcess };

class ProfileWriteFault : public reliability_test::FaultTest, public testing::WithParamInterface<Fault> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (GetParam() == Fault::ReadOnlyFile) {
      ASSERT_EQ(::chmod(profilePath_.c_str(), 0444), 0);
      before_ = reliability_test::FileBytes(profilePath_);
    }
    ASSERT_TRUE(StartWith([this] { return fullDisk_; }));
    ASSERT_TRUE(WorkFrame());
    if (GetParam() == Fault::ReadOnlyFile) {
      ASSERT_TRUE(Starter().profile->ReadOnly());
    }
  }
  void TearDown() override {
    Release();
    ::chmod(profilePath_.c_str(), 0644);
    FaultTest::TearDown();
  }

  // The fault begins: the disk fills, or another process takes the database.
  void Begin() {
    if (GetParam() == Fault::FullDisk) fullDisk_ = true;
    if (GetParam() == Fault::LockedByAnotherProcess) {
      holder_ = std::make_unique<ChildProcess>(std::vector<std::string>{LOCK_CHILD, profilePath_});
      ASSERT_TRUE(holder_->Started());
      ASSERT_EQ(holder_->ReadByte(), 'L');
    }
  }
  // The fault ends; false for a file that stays read-only.
  bool Release() {
    fullDisk_ = false;
    if (holder_) {
      holder_->WriteByte('x');
      EXPECT_TRUE(holder_->ExitedWith(0));
      holder_.reset();
    }
    return GetParam() != Fault::ReadOnlyFile;
  }

  bool fullDisk_ = false;
  std::unique_ptr<ChildProcess> holder_;
  std::string before_;
};

TEST_P(ProfileWriteFault, SettingsShow222AndKeepTheNewValueInMemory) {
  const vantry::Hwnd list = Starter().groupListClient;
  const uint16_t listFlags = GroupList()->flags;
  Begin();
  Command(WorkClient(), 206);
  Command(list, 205);
  Command(WorkClient(), pallaster::kViewText);
  ASSERT_EQ(BoxIds(), (std::vector<uint16_t>{222, 222, 222}));
  for (const auto& box : Boxes()) {
    EXPECT_EQ(box.style, pallaster::StyleOf(pallaster::MessageBoxStyle::StopWithHelp));
    EXPECT_TRUE(box.text.starts_with("Cannot save program or group information.")) << box.text;
  }
  EXPECT_EQ(Boxes()[0].owner, WorkClient());
  EXPECT_EQ(Boxes()[1].owner, list);
  EXPECT_TRUE(Work()->flags & pallaster::kTableMinimizeOnUse);
  EXPECT_NE(GroupList()->flags & pallaster::kTableMinimizeOnUse, listFlags & pallaster::kTableMinimizeOnUse);
  EXPECT_EQ(Work()->viewMode, pallaster::kViewText);
  const bool recovers = Release();
  EXPECT_FALSE(Record("Work", "MinOnUse"));
  EXPECT_FALSE(Record("Work", "CurrentView"));
  EXPECT_FALSE(Record("VY_ProgramStarter", "MinimizeOnRun"));
  if (!recovers) {
    EXPECT_EQ(reliability_test::FileBytes(profilePath_), before_) << "a read-only profile is never written";
    return;
  }
  // Once the store can be written again, the next change is stored and shows nothing.
  Boxes().clear();
  Command(WorkClient(), pallaster::kViewName);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Record("Work", "CurrentView"), pallaster::kViewName);
}

TEST_P(ProfileWriteFault, AProgramThatCannotBeRemovedShows207AndStays) {
  const std::string title = Work()->Entry(Work()->selected).title;
  Begin();
  Command(WorkClient(), 104);
  ASSERT_EQ(BoxIds(), (std::vector<uint16_t>{206, 207}));
  EXPECT_EQ(Boxes()[1].owner, WorkFrame());
  EXPECT_EQ(Boxes()[1].style, pallaster::StyleOf(pallaster::MessageBoxStyle::StopWithHelp));
  EXPECT_TRUE(Boxes()[1].text.starts_with("Cannot delete " + title + ".")) << Boxes()[1].text;
  EXPECT_TRUE(Service().FindProgram(WorkGroup(), title));
  const bool recovers = Release();
  reliability_test::Settle();
  EXPECT_EQ(Work()->count, 2);
  if (!recovers) {
    EXPECT_EQ(reliability_test::FileBytes(profilePath_), before_);
  }
}

TEST_P(ProfileWriteFault, AWindowPositionThatCannotBeSavedIsLeftWithoutAWord) {
  Begin();
  vantry::SendMsg(WorkFrame(), vantry::VM_SAVEAPPLICATION, 0, 0);
  EXPECT_TRUE(Boxes().empty());
  Release();
  auto opened = profile::ProfileStore::Open(profilePath_);
  ASSERT_TRUE(opened.store);
  EXPECT_FALSE(opened.store->QuerySize("Work", "WindowPos"));
}

INSTANTIATE_TEST_SUITE_P(Faults, ProfileWriteFault,
                         testing::Values(Fault::ReadOnlyFile, Fault::FullDisk, Fault::LockedByAnotherProcess),
                         [](const testing::TestParamInfo<Fault>& p) {
                           switch (p.param) {
                             case Fault::ReadOnlyFile: return std::string("ReadOnlyFile");
                             case Fault::FullDisk: return std::string("FullDisk");
                             default: return std::string("LockedByAnotherProcess");
                           }
                         });

}  // namespace
