// Global system information, the version, error pop-ups and file-system shutdown.
#include <atomic>
#include <filesystem>

#include <unistd.h>

#include "kernel/kernel.h"

namespace kernel {
namespace {
std::atomic<bool> errorPopups{true};
}

GlobalInfo QueryGlobalInfo() {
  GlobalInfo info{};
  info[kGlobalInfoDosSupport] = CurrentSettings().dosSupportByte;
  return info;
}

uint16_t QueryVersion() { return (20 << 8) | 0; }

uint32_t QueryProcessId() { return static_cast<uint32_t>(getpid()); }

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

void SetErrorPopups(bool on) { errorPopups = on; }

ErrorOr<void> ShutdownFileSystems() {
  // Every file the services open is unbuffered, so the system's own caches are all there is.
  ::sync();
  return Error::None;
}

}  // namespace kernel
