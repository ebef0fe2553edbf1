// The DOS session: the device "DOS$" runs each block of command lines in one DOSBox run and clears
// the semaphore it was handed when that run ends.
#include "session/dossession.h"

#include <mutex>

#include "base/little_endian.h"
#include "commandline.h"
#include "kernel/kernel.h"

namespace session {
namespace {

using kernel::Error;

// Marks the start of each line in a block: this byte, one space, the command text, then a carriage
// return; a NUL byte follows the last line.
constexpr uint8_t kLineStart = 0x80;

// Takes a block apart into its commands; false when it is not made of well-formed lines ended
// by a NUL byte.
bool ParseBlock(std::span<const uint8_t> block, std::vector<std::string>& commands) {
  size_t at = 0;
  // The bytes 80 20 'D' 'I' 'R' 0D 00 give one command: end stops at 5, the text is 5 - 0 - 2 = 3
  // characters, and at moves to 6, where the NUL ends the loop.
  while (at < block.size() && block[at] != 0) {
    if (block[at] != kLineStart || at + 1 >= block.size() || block[at + 1] != ' ') return false;
    size_t end = at + 2;
    while (end < block.size() && block[end] != '\r' && block[end] != 0) ++end;
    if (end >= block.size() || block[end] != '\r') return false;
    commands.emplace_back(reinterpret_cast<const char*>(block.data() + at + 2), end - at - 2);
    at = end + 1;
  }
  // Running off the end without a NUL fails, and so does a block with no lines; bytes after the
  // NUL are ignored.
  return at < block.size() && !commands.empty();
}

// Write claims the device through running_ and Ended releases it; mutex_ guards both running_ and
// semaphore_.
class DosDevice : public kernel::DeviceDriver {
 public:
  kernel::ErrorOr<size_t> Write(std::span<const uint8_t> data) override {
    std::vector<std::string> commands;
    if (!ParseBlock(data, commands)) return Error::InvalidParameter;
    std::lock_guard lock(mutex_);
    if (running_) return Error::Busy;
    detail::Launch launch;
    launch.title = "DOS";
    launch.argv = {detail::DosEmulator().string()};
    if (launch.argv[0].empty()) return Error::FileNotFound;
    for (std::string& m : detail::DosMounts()) launch.argv.push_back(std::move(m));
    for (const std::string& c : commands) launch.argv.insert(launch.argv.end(), {"-c", c});
    // DOSBox runs its "-c" commands in order, so the mounts come first and EXIT last; EXIT closes
    // the emulator, which ends the run.
    launch.argv.insert(launch.argv.end(), {"-c", "EXIT"});
    launch.directory = kernel::CurrentHostDirectory();
    if (!kernel::Ok(detail::MergeEnvironment({}, launch.environment))) return Error::GeneralFailure;
    running_ = true;
    SessionId id = 0;
    // The lock is still held here, so a callback from another thread waits in Ended until Write
    // returns, however soon the run ends. The callback keeps a bare pointer to the device, which
    // must outlive the run.
    if (Error e = detail::Spawn(launch, [this](int) { Ended(); }, id); !kernel::Ok(e)) {
      running_ = false;
      return e;
    }
    return data.size();
  }

  kernel::ErrorOr<void> Control(uint8_t category, uint8_t function, std::span<uint8_t> data, std::span<uint8_t>) override {
    if (category != kDosControlCategory || function != kDosControlSetSemaphore) return Error::InvalidFunction;
    if (data.size() < sizeof(kernel::SemHandle)) return Error::InvalidParameter;
    kernel::SemHandle handle = le::GetU32(data, 0);
    std::lock_guard lock(mutex_);
    // The handle stays set for later runs until another call replaces it; 0 means no semaphore.
    semaphore_ = handle;
    return Error::None;
  }

  bool Running() {
    std::lock_guard lock(mutex_);
    return running_;
  }

 private:
  void Ended() {
    kernel::SemHandle sem = 0;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      sem = semaphore_;
    }
    // Cleared after running_ is false and the lock is released, so a thread this wakes can write
    // the next block without getting Busy for the finished run.
    if (sem != 0) (void)kernel::ClearSemaphore(sem);
  }

  std::mutex mutex_;
  bool running_ = false;
  kernel::SemHandle semaphore_ = 0;
};

struct DosSession {
  std::mutex mutex;
  std::shared_ptr<DosDevice> device;
  DosSessionHooks hooks;
};

DosSession& Session() {
  // Never destroyed, so the mutex and device remain usable while the process exits.
  static DosSession& s = *new DosSession;
  return s;
}

}  // namespace

bool StartDosSession(const DosSessionHooks& hooks) {
  if (kernel::QueryGlobalInfo()[kernel::kGlobalInfoDosSupport] != 0) return false;
  if (detail::DosEmulator().empty()) return false;
  DosSession& s = Session();
  {
    std::lock_guard lock(s.mutex);
    // A repeated start succeeds but keeps the first hooks and adds no second task-list entry.
    if (s.device) return true;
    s.device = std::make_shared<DosDevice>();
    s.hooks = hooks;
    if (!kernel::RegisterDevice("DOS$", s.device)) {
      s.device.reset();
      return false;
    }
  }
  // Called without the lock, so a hook may itself call DosProgramRunning.
  if (hooks.addTaskListEntry) hooks.addTaskListEntry(kDosSessionNumber, "DOS");
  return true;
}

void StopDosSession() {
  DosSession& s = Session();
  DosSessionHooks hooks;
  {
    std::lock_guard lock(s.mutex);
    if (!s.device) return;
    kernel::UnregisterDevice("DOS$");
    // The device object stays alive while its last run may still report its end.
    static std::vector<std::shared_ptr<DosDevice>>& retired = *new std::vector<std::shared_ptr<DosDevice>>;
    retired.push_back(std::move(s.device));
    hooks = std::move(s.hooks);
  }
  if (hooks.removeTaskListEntry) hooks.removeTaskListEntry(kDosSessionNumber);
}

bool DosProgramRunning() {
  DosSession& s = Session();
  std::lock_guard lock(s.mutex);
  // Locks the session before the device; the device's methods never take the session's lock, so
  // the two cannot deadlock.
  return s.device && s.device->Running();
}

}  // namespace session
