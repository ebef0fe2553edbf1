// A fresh engine on a headless screen for each test, with a procedure that records what it gets.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "vantry/vantry.h"

namespace vantry_test {

struct Event {
  vantry::Hwnd hwnd;
  vantry::Msg msg;
  vantry::MParam mp1;
  vantry::MParam mp2;
  // Compares all four fields, so a test can check a whole log against a vector of expected events.
  bool operator==(const Event&) const = default;
};

inline std::mutex gLogMu;
inline std::vector<Event> gLog;
// Messages left out of the log; RecordingProc still hands them to DefWindowProc.
inline std::vector<vantry::Msg> gIgnored = {vantry::VM_PAINT, vantry::VM_MOVE, vantry::VM_QUERYTEXT};

// Empties the log as it returns it, so a second call yields only what arrived since the first.
inline std::vector<Event> TakeLog() {
  std::lock_guard lk(gLogMu);
  auto out = std::move(gLog);
  gLog.clear();
  return out;
}

inline vantry::MResult RecordingProc(vantry::Hwnd h, vantry::Msg m, vantry::MParam mp1, vantry::MParam mp2) {
  bool ignored = false;
  for (auto i : gIgnored) ignored = ignored || i == m;
  if (!ignored) {
    // The lock ends with this block, before DefWindowProc runs: a message sent from there back to
    // this procedure would otherwise block on the non-recursive mutex.
    std::lock_guard lk(gLogMu);
    gLog.push_back({h, m, mp1, mp2});
  }
  return vantry::DefWindowProc(h, m, mp1, mp2);
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<host::HeadlessHost>(vantry::Size{640, 480});
    ASSERT_TRUE(vantry::StartEngine(*host_));
    hab_ = vantry::Initialize();
    hmq_ = vantry::CreateMsgQueue(hab_);
    ASSERT_NE(hmq_, 0u);
    ASSERT_TRUE(vantry::RegisterClass(hab_, "Rec", RecordingProc, 0, 8));
    // Drops whatever was recorded so far, so that a test's first TakeLog starts from here.
    TakeLog();
  }
  void TearDown() override {
    vantry::Terminate(hab_);
    // The engine stops while host_ still exists, since the member is destroyed only after
    // TearDown.
    vantry::StopEngine();
    TakeLog();
  }

  vantry::Hwnd Make(vantry::Hwnd parent, int x, int y, int cx, int cy, bool visible = true, uint16_t id = 0,
                    const char* cls = "Rec") {
    vantry::CreateStruct cs;
    cs.parent = parent;
    cs.className = cls;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.id = id;
    // An invisible window gets style 0, with no other bits set.
    cs.style = visible ? static_cast<uint32_t>(vantry::WS_VISIBLE) : 0u;
    return vantry::CreateWindow(cs);
  }

  void Idle() { vantry::RunUntilIdle(hab_); }

  std::unique_ptr<host::HeadlessHost> host_;
  vantry::Hab hab_ = 0;
  vantry::Hmq hmq_ = 0;
};

}  // namespace vantry_test
