// Pallaster started in-process on a headless screen with a fresh profile in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/host.h"
#include "model/itemtable.h"
#include "model/refresh.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "startup/starter.h"
#include "vantry/frame.h"
#include "vantry/vantry.h"

namespace pallaster_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    static int n = 0;
    path_ = fs::temp_directory_path() / ("pallaster-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Handles messages until a condition holds, up to five seconds: inside a box's or a dialog's loop
// too, where the program list's notices (from its watcher thread) then arrive.
template <typename F>
bool HandledUntil(F condition) {
  for (int i = 0; i < 500; ++i) {
    vantry::RunUntilIdle(pallaster::Starter().anchor);
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The engine runs; start-up is the test's to call (after it has prepared the profile).
class StarterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<host::HeadlessHost>(vantry::Size{1024, 768});
    ASSERT_TRUE(vantry::StartEngine(*host_));
    profilePath_ = (dir_.Path() / "profile.db").string();
  }
  void TearDown() override {
    pallaster::ExitSequence();
    vantry::StopEngine();
  }

  // Prepares the profile before start-up through a service of its own.
  template <typename Body>
  void WithService(Body body) {
    auto opened = profile::ProfileStore::Open(profilePath_);
    ASSERT_TRUE(opened.store) << opened.message;
    auto service = programs::ProgramListService::Open(*opened.store);
    ASSERT_TRUE(service);
    body(*service);
  }

  int Start(bool quitAllowed = false) {
    pallaster::StartupSettings s;
    s.quitAllowed = quitAllowed;
    s.profilePath = profilePath_;
    s.profileOptions = startOptions_;
    s.iconFinder = iconFinder_;
    s.messageBoxShower = messageBoxShower_;
    s.deferTitleMeasuring = deferTitleMeasuring_;
    return pallaster::StartUp(s);
  }

  void Idle() { vantry::RunUntilIdle(pallaster::Starter().anchor); }

  pallaster::ItemTable* GroupList() { return pallaster::TableOfClient(pallaster::Starter().groupListClient); }
  programs::ProgramListService& Service() { return *pallaster::Starter().programList; }

  // The definition bytes of a program with a title (and an executable, so it is a valid program).
  static std::vector<uint8_t> Program(const std::string& title, uint8_t type = programs::kTypeVantry) {
    programs::ProgramDefinition def;
    def.type = type;
    def.title = title;
    def.executable = "/bin/true";
    std::vector<uint8_t> b(programs::DetailsSize(def));
    programs::WriteDetails(def, b);
    return b;
  }

  TempDir dir_;
  std::string profilePath_;
  // How Start opens the profile (fault tests set a write fault and a short busy time-out).
  profile::OpenOptions startOptions_;
  pallaster::IconFinder iconFinder_ = nullptr;  // what Start gives StartupSettings
  // Nobody answers boxes in-process: each is kept and answers its default button.
  pallaster::MessageBoxShower messageBoxShower_ = &pallaster::RecordMessageBox;
  bool deferTitleMeasuring_ = true;
  std::unique_ptr<host::HeadlessHost> host_;
};

}  // namespace pallaster_test
