// Hosts: where the Vantry screen lives. The headless host keeps the screen in memory, takes input
// from a script or a test, and runs on a clock that moves only when told to; the X11 host shows the
// screen in a window of the user's X session. CreateHost is the one place that chooses.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "vantry/vantry.h"

namespace host {

struct HostOptions {
  bool headless = true;
  vantry::Size screen{1024, 768};
  int scale = 0;  // X11 host: 0 chooses from the X screen's size
  // X11 host: the screen is the monitor's work area divided by the scale, not `screen`.
  bool fitWorkArea = false;
  // X11 host: desktop mode. The Vantry screen is the X screen divided by the scale, and each shown
  // top-level window is an X window of its own (docs/x11-host.md); false: the single-window screen.
  bool desktopMode = false;

  // X11 host only.
  std::string display;            // the X display to open; empty: $DISPLAY
  bool sharedMemory = true;       // send pixels through MIT-SHM when the server offers it
  uint16_t fileDropOneStart = 0;  // the one-start word of the records of file drops
  // The user closed the host window: the session is asked to end the way a system shutdown would.
  // Called on the input thread; without it, closing does nothing.
  std::function<void()> onCloseRequested;
  // The X connection broke. Called once, on the input thread; the host then only waits for Wake.
  std::function<void()> onDisplayLost;
  // Something the host refused or could not do (a file drag it refused). Default: standard error.
  std::function<void(std::string_view)> onNotice;
};

// Answers the host the options ask for, or nullptr (with a message in error) when it cannot be had.
// Not headless: the X11 host on the display.
std::unique_ptr<vantry::Host> CreateHost(const HostOptions& options, std::string& error);
// True when the X display (empty: $DISPLAY) opens and suits the X11 host.
bool X11HostAvailable(const std::string& display = {});

class HeadlessHost : public vantry::Host {
 public:
  explicit HeadlessHost(vantry::Size screen);

  vantry::Size ScreenSize() override { return screen_; }
  uint32_t Now() override { return now_.load(); }
  void WaitForInput(int32_t timeoutMs) override;
  void Wake() override;
  void ScreenChanged(const gpi::Region&) override {}
  std::shared_ptr<uint32_t[]> ScreenPels(vantry::Size size) override;

  // Moves the clock forward.
  void Advance(uint32_t ms);
  void SetTime(uint32_t now);

  // The driver acts whenever the whole system is idle (every thread waits with nothing to do): it
  // injects input, moves the clock or inspects the screen. It answers false when it is done; the
  // host then calls the end handler once.
  void SetDriver(std::function<bool()> driver, std::function<void()> onEnd);

 private:
  vantry::Size screen_;
  std::atomic<uint32_t> now_{0};
  std::mutex mu_;
  std::condition_variable cv_;
  bool woken_ = false;
  std::function<bool()> driver_;
  std::function<void()> onEnd_;
  bool ended_ = false;
};

}  // namespace host
