// Profile writes that fail while Pallaster runs: the profile file made read-only before start-up, a
// full disk, and the database held by another process. The minimize and view settings show 222 and
// keep their new values in memory; a program that cannot be removed shows 207 and stays.
#include <optional>
#include <string>

#include "profile_fault.h"
#include "reliability_fixture.h"

namespace {

using pallaster::Starter;
using reliability_test::BoxIds;
using reliability_test::Boxes;

using reliability_test::Fault;

class ProfileWriteFault : public reliability_test::FaultTest, public testing::WithParamInterface<Fault> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    fault_.emplace(GetParam(), profilePath_);
    const profile::OpenOptions options = fault_->Prepare();
    if (GetParam() == Fault::ReadOnlyFile) before_ = reliability_test::FileBytes(profilePath_);
    ASSERT_TRUE(StartWith(options.writeFault));
    ASSERT_TRUE(WorkFrame());
    if (GetParam() == Fault::ReadOnlyFile) {
      ASSERT_TRUE(Starter().profile->ReadOnly());
    }
  }
  void TearDown() override {
    fault_.reset();
    FaultTest::TearDown();
  }

  // The fault begins: the disk fills, or another process takes the database.
  void Begin() { fault_->Begin(); }
  // The fault ends; false for a file that stays read-only.
  bool Release() { return fault_->Release(); }

  std::optional<reliability_test::ProfileFault> fault_;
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

INSTANTIATE_TEST_SUITE_P(Faults, ProfileWriteFault, reliability_test::kAllFaults, reliability_test::FaultName);

}  // namespace
