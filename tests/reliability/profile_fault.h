// The three ways a profile write fails, as one driver a test fixture holds: the profile file made
// read-only before start-up, a full disk (the write fault answers true), and the database held by
// another process (a child that keeps SQLite's exclusive lock).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "profile/profile.h"

namespace reliability_test {

enum class Fault { ReadOnlyFile, FullDisk, LockedByAnotherProcess };

inline std::string FaultName(const testing::TestParamInfo<Fault>& p) {
  switch (p.param) {
    case Fault::ReadOnlyFile: return "ReadOnlyFile";
    case Fault::FullDisk: return "FullDisk";
    default: return "LockedByAnotherProcess";
  }
}

inline const auto kAllFaults = testing::Values(Fault::ReadOnlyFile, Fault::FullDisk, Fault::LockedByAnotherProcess);

class ProfileFault {
 public:
  ProfileFault(Fault kind, std::string path) : kind_(kind), path_(std::move(path)) {}
  ~ProfileFault() {
    Release();
    ::chmod(path_.c_str(), 0644);
  }

  // Before start-up: the options to start with, the file made read-only for that fault.
  profile::OpenOptions Prepare() {
    if (kind_ == Fault::ReadOnlyFile) {
      EXPECT_EQ(::chmod(path_.c_str(), 0444), 0);
    }
    profile::OpenOptions options;
    options.writeFault = [this] { return fullDisk_; };
    options.busyTimeoutMs = 100;
    return options;
  }
  // The fault begins: the disk fills, or another process takes the database.
  void Begin() {
    if (kind_ == Fault::FullDisk) fullDisk_ = true;
    if (kind_ == Fault::LockedByAnotherProcess) {
      holder_ = std::make_unique<ChildProcess>(std::vector<std::string>{LOCK_CHILD, path_});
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
    return kind_ != Fault::ReadOnlyFile;
  }

 private:
  Fault kind_;
  std::string path_;
  bool fullDisk_ = false;
  std::unique_ptr<ChildProcess> holder_;
};

}  // namespace reliability_test
