// Pallaster in-process on a headless screen, on a profile with one group "Work" of two programs that
// opens at start-up, with the platform's fault seams at hand: a write fault for the profile and the
// heap fault hook. Boxes are recorded; a question is answered Yes.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "starter_fixture.h"
#include "vantry/heap.h"

namespace reliability_test {

inline std::vector<pallaster::ShownMessage>& Boxes() {
  static std::vector<pallaster::ShownMessage> boxes;
  return boxes;
}

inline uint16_t AnswerYes(const pallaster::ShownMessage& box) {
  Boxes().push_back(box);
  return pallaster::kBoxYes;
}

inline std::vector<uint16_t> BoxIds() {
  std::vector<uint16_t> ids;
  for (const auto& b : Boxes()) ids.push_back(b.id);
  return ids;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits up to five seconds, handling messages, for a condition.
template <typename F>
bool Eventually(F condition) {
  return pallaster_test::HandledUntil(condition);
}

// Handles messages for a fifth of a second, so that notices already under way arrive.
inline void Settle() {
  for (int i = 0; i < 20; ++i) {
    vantry::RunUntilIdle(pallaster::Starter().anchor);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class FaultTest : public pallaster_test::StarterTest {
 protected:
  void SetUp() override {
    StarterTest::SetUp();
    Boxes().clear();
    WithService([](programs::ProgramListService& s) {
      const auto g = s.CreateGroup("Work", programs::kFlagOpenAtStartup).ValueOr(0);
      ASSERT_TRUE(g);
      for (const char* t : {"Editor", "Clock"}) ASSERT_TRUE(s.AddProgram(Program(t), g));
    });
  }
  void TearDown() override {
    vantry::SetHeapFault(nullptr);
    StarterTest::TearDown();
  }

  // Starts Pallaster with a profile write fault and a short wait for other processes' locks.
  bool StartWith(profile::WriteFault fault = {}) {
    pallaster::StartupSettings settings;
    settings.profilePath = profilePath_;
    settings.messageBoxShower = messageBoxShower_;
    settings.profileOptions.writeFault = std::move(fault);
    settings.profileOptions.busyTimeoutMs = 100;
    const bool ok = pallaster::StartUp(settings) != 0;
    pallaster::SetMessageBoxShower(&AnswerYes);
    return ok;
  }

  uint32_t WorkGroup() { return Service().FindGroup("Work"); }
  vantry::Hwnd WorkFrame() {
    const int i = pallaster::FindItemByHandle(*GroupList(), WorkGroup());
    return i >= 0 ? GroupList()->Entry(i).window : 0;
  }
  vantry::Hwnd WorkClient() { return vantry::FrameControl(WorkFrame(), vantry::FID_CLIENT); }
  pallaster::ItemTable* Work() { return pallaster::TableOfClient(WorkClient()); }

  void Command(vantry::Hwnd client, uint16_t command) {
    vantry::SendMsg(client, vantry::VM_COMMAND, command, vantry::MakeParam(vantry::CMDSRC_MENU, 0));
  }
  std::optional<uint16_t> Record(const std::string& app, const std::string& key) {
    auto opened = profile::ProfileStore::Open(profilePath_);
    if (!opened.store) return std::nullopt;
    uint8_t b[2] = {};
    auto n = opened.store->ReadBinary(app, key, b);
    if (!n || *n != 2) return std::nullopt;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
};

}  // namespace reliability_test
