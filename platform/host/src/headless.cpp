// The headless host: a screen in memory, a clock that moves only when told to, and input from a
// driver (a script or a test) that acts whenever the whole system is idle.
#include "host/host.h"

namespace host {

HeadlessHost::HeadlessHost(vantry::Size screen) : screen_(screen) {}

void HeadlessHost::Advance(uint32_t ms) {
  now_ += ms;
  vantry::ClockAdvanced();
}

void HeadlessHost::SetTime(uint32_t now) {
  now_ = now;
  vantry::ClockAdvanced();
}

void HeadlessHost::SetDriver(std::function<bool()> driver, std::function<void()> onEnd) {
  std::lock_guard lk(mu_);
  driver_ = std::move(driver);
  onEnd_ = std::move(onEnd);
  ended_ = false;
}

void HeadlessHost::Wake() {
  std::lock_guard lk(mu_);
  woken_ = true;
  cv_.notify_all();
}

void HeadlessHost::WaitForInput(int32_t timeoutMs) {
  std::unique_lock lk(mu_);
  for (;;) {
    if (woken_) {
      woken_ = false;
      return;
    }
    if (!driver_ || ended_) {
      if (timeoutMs == 0) return;
      // Without a driver nothing but another thread can bring work; timeouts are in the host's own
      // time, which does not pass here, so a timed wait only re-checks.
      cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs < 0 ? 50 : 5), [&] { return woken_; });
      if (timeoutMs > 0 || woken_) {
        woken_ = false;
        return;
      }
      continue;
    }
    if (timeoutMs == 0) return;  // a poll never drives
    lk.unlock();
    bool idle = vantry::SystemIdle();
    lk.lock();
    if (woken_) continue;
    if (!idle) {
      cv_.wait_for(lk, std::chrono::milliseconds(2), [&] { return woken_; });
      continue;
    }
    auto driver = driver_;
    lk.unlock();
    bool more = driver();
    lk.lock();
    if (!more && !ended_) {
      ended_ = true;
      auto onEnd = onEnd_;
      lk.unlock();
      if (onEnd) onEnd();
      lk.lock();
    }
    return;
  }
}

}  // namespace host
