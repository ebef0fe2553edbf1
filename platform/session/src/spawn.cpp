// Processes are started with posix_spawn, which reports a failed exec as its result; one reaper
// thread waits on every child through process descriptors in an epoll set, so no child is left a
// zombie and a start never has to wake the reaper.
#include "spawn.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel/kernel.h"

extern char** environ;

namespace session::detail {

using kernel::Error;

namespace {

struct Session {
  SessionInfo info;
  int pidfd = -1;
  bool running = true;
  int status = 0;
  std::function<void(int)> ended;
};

constexpr size_t kKeptEndedSessions = 64;

struct Table {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<SessionId, Session> sessions;
  SessionId next = 1;
  int epoll = -1;        // the running children's process descriptors, and `wake`
  int wake = -1;         // eventfd: a child without a process descriptor was added
  size_t unwatched = 0;  // running children without a process descriptor
  bool reaperStarted = false;
};

Table& Sessions() {
  static Table& t = *new Table;
  return t;
}

// Reaps every child that has ended, then tells waiters and runs the end callbacks (outside the
// table's lock, so that they may start programs again). A descriptor is closed only here, under
// the lock, which is also what a start holds while it adds one to the set.
void Reap(Table& t) {
  std::vector<std::pair<std::function<void(int)>, int>> calls;
  {
    std::lock_guard lock(t.mutex);
    for (auto& [id, s] : t.sessions) {
      if (!s.running) continue;
      int status = 0;
      pid_t r = waitpid(s.info.pid, &status, WNOHANG);
      if (r == 0) continue;
      s.running = false;
      s.status = r < 0 ? 0 : status;
      if (s.pidfd >= 0) close(s.pidfd);  // closing it also takes it out of the set
      else --t.unwatched;
      s.pidfd = -1;
      if (s.ended) calls.emplace_back(std::move(s.ended), s.status);
    }
    // Keep the table small: forget the oldest ended sessions.
    size_t ended = 0;
    for (const auto& [id, s] : t.sessions) ended += !s.running;
    for (auto it = t.sessions.begin(); ended > kKeptEndedSessions && it != t.sessions.end();) {
      if (!it->second.running) {
        it = t.sessions.erase(it);
        --ended;
      } else {
        ++it;
      }
    }
  }
  t.changed.notify_all();
  for (auto& [call, status] : calls) call(status);
}

void ReaperLoop() {
  Table& t = Sessions();
  while (true) {
    int timeout = -1;
    {
      std::lock_guard lock(t.mutex);
      // Children without process descriptors are looked at ten times a second.
      if (t.unwatched > 0) timeout = 100;
    }
    epoll_event events[16];
    int n = epoll_wait(t.epoll, events, 16, timeout);
    if (n < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd != t.wake) continue;
      uint64_t count = 0;
      [[maybe_unused]] ssize_t r = read(t.wake, &count, sizeof count);
    }
    Reap(t);
  }
}

void Wake(Table& t) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t r = write(t.wake, &one, sizeof one);
}

// Puts a descriptor in the reaper's set, which wakes the reaper when it is readable.
bool AddToSet(int set, int fd) {
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  return epoll_ctl(set, EPOLL_CTL_ADD, fd, &ev) == 0;
}

// Makes the epoll set and starts the reaper on the first start.
Error StartReaper(Table& t) {
  std::lock_guard lock(t.mutex);
  if (t.reaperStarted) return Error::None;
  int ep = epoll_create1(EPOLL_CLOEXEC);
  if (ep < 0) return kernel::FromErrno(errno);
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0 || !AddToSet(ep, wake)) {
    int err = errno;
    if (wake >= 0) close(wake);
    close(ep);
    return kernel::FromErrno(err);
  }
  t.epoll = ep;
  t.wake = wake;
  std::thread(ReaperLoop).detach();
  t.reaperStarted = true;
  return Error::None;
}

struct SpawnAttributes {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& s : texts) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

Error MergeEnvironment(std::string_view additions, std::vector<std::string>& environment) {
  constexpr std::string_view kSeparators("\n\r\0", 3);
  if (additions.find_first_not_of(kSeparators) == std::string_view::npos) {
    // Nothing to put over it: the child gets this process's environment as it is.
    environment.clear();
    return Error::None;
  }
  // Each name keeps the place where it first appears and the value it was given last. The index
  // points into the entries' own texts, so nothing is copied until the result is made.
  std::vector<std::string_view> entries;
  std::unordered_map<std::string_view, size_t> place;
  auto put = [&](std::string_view entry) {
    auto [it, fresh] = place.try_emplace(entry.substr(0, entry.find('=')), entries.size());
    if (fresh) entries.push_back(entry);
    else entries[it->second] = entry;
  };
  for (char** e = environ; e && *e; ++e) put(*e);
  while (!additions.empty()) {
    size_t end = additions.find_first_of(kSeparators);
    std::string_view entry = additions.substr(0, end);
    additions.remove_prefix(end == std::string_view::npos ? additions.size() : end + 1);
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    if (eq == 0 || eq == std::string_view::npos) return kernel::Error::InvalidParameter;
    put(entry);
  }
  environment.assign(entries.begin(), entries.end());
  return Error::None;
}

std::filesystem::path FindOnPath(std::string_view program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string_view::npos)
    return access(std::string(program).c_str(), X_OK) == 0 ? std::filesystem::path(program) : std::filesystem::path();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t end = dirs.find(':');
    std::string_view dir = dirs.substr(0, end);
    if (!dir.empty()) {
      std::filesystem::path p = std::filesystem::path(dir) / program;
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0) return p;
    }
    if (end == std::string_view::npos) break;
    dirs.remove_prefix(end + 1);
  }
  return {};
}

Error Spawn(const Launch& launch, std::function<void(int status)> ended, SessionId& id) {
  if (launch.argv.empty()) return kernel::Error::InvalidParameter;
  Table& t = Sessions();
  if (Error e = StartReaper(t); !kernel::Ok(e)) return e;

  SpawnAttributes sa;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&sa.attr, &none);
  posix_spawnattr_setsigdefault(&sa.attr, &all);
  posix_spawnattr_setpgroup(&sa.attr, 0);
  posix_spawnattr_setflags(&sa.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  if (!launch.directory.empty()) posix_spawn_file_actions_addchdir_np(&sa.actions, launch.directory.c_str());
  posix_spawn_file_actions_addclosefrom_np(&sa.actions, 3);

  std::vector<char*> argv = Pointers(launch.argv);
  std::vector<char*> envp = Pointers(launch.environment);
  char* const* childEnvironment = launch.environment.empty() ? environ : envp.data();
  pid_t pid = 0;
  // No lock across the start: nothing reaps a child that is not in the table yet, so it stays
  // a zombie at worst and its process descriptor is ready when it is added.
  int err = posix_spawn(&pid, launch.argv[0].c_str(), &sa.actions, &sa.attr, argv.data(), childEnvironment);
  if (err != 0) return kernel::FromErrno(err);
  Session s;
  s.info = {0, pid, launch.title, std::chrono::steady_clock::now()};
  s.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  s.ended = std::move(ended);
  bool watched = false;
  {
    std::lock_guard lock(t.mutex);
    if (s.pidfd >= 0) {
      watched = AddToSet(t.epoll, s.pidfd);
      if (!watched) {
        close(s.pidfd);
        s.pidfd = -1;
      }
    }
    if (!watched) ++t.unwatched;
    s.info.id = t.next++;
    id = s.info.id;
    t.sessions.emplace(id, std::move(s));
  }
  // Only a child without a descriptor needs the reaper to change how it waits.
  if (!watched) Wake(t);
  return Error::None;
}

}  // namespace session::detail

namespace session {

std::vector<SessionInfo> ListSessions() {
  detail::Table& t = detail::Sessions();
  std::lock_guard lock(t.mutex);
  std::vector<SessionInfo> out;
  for (const auto& [id, s] : t.sessions)
    if (s.running) out.push_back(s.info);
  return out;
}

bool WaitSession(SessionId id, std::chrono::milliseconds timeout, int* status) {
  detail::Table& t = detail::Sessions();
  std::unique_lock lock(t.mutex);
  bool done = t.changed.wait_for(lock, timeout, [&] {
    auto it = t.sessions.find(id);
    return it == t.sessions.end() || !it->second.running;
  });
  auto it = t.sessions.find(id);
  if (!done || it == t.sessions.end()) return false;
  if (status) *status = it->second.status;
  return true;
}

namespace {

void Signal(const std::vector<SessionInfo>& sessions, int signal) {
  for (const SessionInfo& s : sessions) kill(-s.pid, signal);
}

bool WaitAll(const std::vector<SessionInfo>& sessions, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (const SessionInfo& s : sessions) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!WaitSession(s.id, std::max(left, std::chrono::milliseconds(0)))) return false;
  }
  return true;
}

}  // namespace

kernel::ErrorOr<void> EndSession(SessionId id, std::chrono::milliseconds grace) {
  std::vector<SessionInfo> target;
  for (const SessionInfo& s : ListSessions())
    if (s.id == id) target.push_back(s);
  if (target.empty()) {
    detail::Table& t = detail::Sessions();
    std::lock_guard lock(t.mutex);
    return t.sessions.contains(id) ? kernel::Error::None : kernel::Error::InvalidHandle;
  }
  Signal(target, SIGTERM);
  if (!WaitAll(target, grace)) {
    Signal(target, SIGKILL);
    WaitAll(target, std::chrono::seconds(5));
  }
  return {};
}

size_t EndAllSessions(std::chrono::milliseconds grace) {
  std::vector<SessionInfo> all = ListSessions();
  Signal(all, SIGTERM);
  if (!WaitAll(all, grace)) {
    Signal(all, SIGKILL);
    WaitAll(all, std::chrono::seconds(5));
  }
  return all.size();
}

}  // namespace session
