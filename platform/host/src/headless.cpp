// The headless host: a screen in memory, a clock that moves only when told to, and input from a
// driver (a script or a test) that acts whenever the whole system is idle.
#include <sys/mman.h>

#include <cstdint>

#include "host/host.h"

namespace host {

HeadlessHost::HeadlessHost(vantry::Size screen) : screen_(screen) {}

std::shared_ptr<uint32_t[]> HeadlessHost::ScreenPels(vantry::Size size) {
  // Nobody but this process looks at a headless screen, and its desktop paints all of it at once:
  // in pages of 2 MiB that is two faults instead of one per 4 KiB. Fresh anonymous memory is zero.
  constexpr size_t kHuge = size_t{2} << 20;
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * sizeof(uint32_t);
  if (bytes < kHuge) return nullptr;
  const size_t length = (bytes + kHuge - 1) / kHuge * kHuge;
  void* raw = ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Aligned to a huge page, the rest given back.
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const uintptr_t end = start + length + kHuge; end > aligned + length)
    ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* at = reinterpret_cast<void*>(aligned);
  (void)::madvise(at, length, MADV_HUGEPAGE);
  return std::shared_ptr<uint32_t[]>(static_cast<uint32_t*>(at), [length](uint32_t* p) { ::munmap(p, length); });
}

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
