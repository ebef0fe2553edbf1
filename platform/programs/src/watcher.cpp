/*
 * Watches the folder of a profile database with inotify and turns new rows of program_changes into
 * calls to the receivers. Start sets up the descriptors, the reader and the starting sequence
 * number, then launches the thread. There Run waits for file events and Check reads the rows past
 * lastSeq_ and delivers them. Receivers can be swapped while it runs, under their mutex; Stop
 * wakes the thread through an eventfd and joins it.
 */
#include "watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include "profile/statement.h"

namespace programs {

using profile::Statement;

namespace {
constexpr uint32_t kWholeListCode = 0;
// Looks after a wake-up, in milliseconds from the previous look.
constexpr std::array<int, 3> kLookAgainMs = {30, 150, 400};
}  // namespace

// Splits the path because the watch is on the folder: SQLite also writes to files beside the
// database, named after it with a suffix such as "-wal".
ChangeWatcher::ChangeWatcher(std::string databasePath) : path_(std::move(databasePath)) {
  std::filesystem::path p = std::filesystem::absolute(path_);
  dir_ = p.parent_path().string();
  base_ = p.filename().string();
}

// The thread polls both descriptors, so it must have ended before they are closed.
ChangeWatcher::~ChangeWatcher() {
  Stop();
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
}

bool ChangeWatcher::Start(std::optional<int64_t> end, std::string* message) {
  inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The watch comes before the highest number is read, so a change made in between still raises an
  // event.
  if (inotifyFd_ < 0 || stopFd_ < 0 ||
      inotify_add_watch(inotifyFd_, dir_.c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
    if (message) *message = "cannot watch " + dir_;
    return false;
  }
  db_ = profile::ProfileReader::Open(path_, 2000);
  if (!db_) {
    if (message) *message = "cannot open " + path_ + " for watching";
    return false;
  }
  if (end) {
    lastSeq_ = *end;  // the reader's first statement, and its parse of the schema, come on the thread
  } else {
    Statement st = db_->Prepare("SELECT coalesce(max(seq), 0) FROM program_changes");
    lastSeq_ = st.Row() ? st.Int(0) : 0;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ChangeWatcher::SetReceivers(uint32_t window, ChangeReceiver onChange, WholeListReceiver onWholeList) {
  std::lock_guard guard(receiverMutex_);
  window_ = window;
  onChange_ = std::move(onChange);
  onWholeList_ = std::move(onWholeList);
}

// Does nothing if the thread never started or was already joined. A receiver must not call it,
// since receivers run on the thread being joined.
void ChangeWatcher::Stop() {
  if (!thread_.joinable()) return;
  uint64_t one = 1;
  if (::write(stopFd_, &one, sizeof one) < 0) {
    // An eventfd write fails only on overflow, which a single stop cannot cause.
  }
  thread_.join();
}

void ChangeWatcher::Run() {
  // Index of the next delay; the array's size means wait without a timeout. After an event the
  // looks come at once and then about 30, 180 and 580 ms later.
  size_t nextLook = kLookAgainMs.size();  // none pending
  alignas(inotify_event) char buf[4096];
  for (;;) {
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {inotifyFd_, POLLIN, 0}};
    int timeout = nextLook < kLookAgainMs.size() ? kLookAgainMs[nextLook] : -1;
    int n = ::poll(fds, 2, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    bool relevant = false;
    if (fds[1].revents & POLLIN) {
      ssize_t len;
      // Reads until the non-blocking descriptor is empty, so one burst of events leads to one
      // Check.
      while ((len = ::read(inotifyFd_, buf, sizeof buf)) > 0) {
        for (ssize_t at = 0; at < len;) {
          auto* ev = reinterpret_cast<inotify_event*>(buf + at);
          std::string_view name = ev->len ? std::string_view(ev->name) : std::string_view();
          if (name.substr(0, base_.size()) == base_) relevant = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
      }
    }
    if (relevant) {
      Check();
      // A new event restarts the series of looks.
      nextLook = 0;
    } else if (n == 0) {
      Check();
      ++nextLook;
    }
  }
}

void ChangeWatcher::Check() {
  struct Entry {
    int64_t seq;
    uint32_t code, group;
  };
  std::vector<Entry> entries;
  int64_t oldest = 0;
  // One read transaction gives both queries the same snapshot, so the oldest number fits the rows
  // read.
  if (!db_->Exec("BEGIN")) return;
  {
    Statement st = db_->Prepare("SELECT coalesce(min(seq), 0) FROM program_changes");
    if (st.Row()) oldest = st.Int(0);
  }
  {
    Statement st = db_->Prepare("SELECT seq, code, grp FROM program_changes WHERE seq > ?1 ORDER BY seq");
    st.Bind(1, lastSeq_);
    while (st.Row()) {
      entries.push_back({st.Int(0), static_cast<uint32_t>(st.Int(1)), static_cast<uint32_t>(st.Int(2))});
    }
  }
  (void)db_->Exec("COMMIT");  // a read: nothing to keep
  if (entries.empty()) return;
  // Entries trimmed away before we read them: only a whole-list notice can make up for them.
  bool lost = oldest > lastSeq_ + 1;
  lastSeq_ = entries.back().seq;

  uint32_t window;
  ChangeReceiver onChange;
  WholeListReceiver onWholeList;
  {
    // Copied under the lock and called outside it, so a receiver may itself call SetReceivers.
    std::lock_guard guard(receiverMutex_);
    window = window_;
    onChange = onChange_;
    onWholeList = onWholeList_;
  }
  if (lost) {
    if (onWholeList) onWholeList(window);
    return;
  }
  for (const auto& e : entries) {
    if (e.code == kWholeListCode) {
      if (onWholeList) onWholeList(window);
    } else if (onChange) {
      onChange(window, e.code, e.group);
    }
  }
}

}  // namespace programs
