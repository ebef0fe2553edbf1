// Runs a helper program as a real child process with pipes to its standard input and output.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// The constructor spawns argv[0] and the destructor kills and reaps a child nobody has waited for,
// so a test that returns early on a failed assertion leaves no process running. Copying is deleted
// because two copies would close the same descriptors.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // Were the child to keep its own copy of the write end, it would not see the end of its input
    // when the parent closes it.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] must be a path.
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // One byte from the child's output; 0 at its end.
  char ReadByte() {
    char c = 0;
    // Blocks until a byte or the end comes; the end shows only because the constructor closed this
    // process's copy of out[1].
    return ::read(fromChild_, &c, 1) == 1 ? c : 0;
  }
  bool WriteByte(char c) { return ::write(toChild_, &c, 1) == 1; }
  void Kill() { ::kill(pid_, SIGKILL); }
  // The raw wait status.
  int Wait() {
    // A pid can be reaped only once, so the status is kept for later calls and for the destructor.
    if (!waited_) {
      ::waitpid(pid_, &status_, 0);
      waited_ = true;
    }
    return status_;
  }
  bool ExitedWith(int code) {
    int s = Wait();
    return WIFEXITED(s) && WEXITSTATUS(s) == code;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  int status_ = 0;
  bool waited_ = false;
};
