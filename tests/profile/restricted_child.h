// Runs a program as a child process that cannot write where the test can: as the unprivileged
// user "nobody", or with a folder mounted read-only in a mount namespace of the child's own (the
// mount goes with the child; nothing outside it sees it).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace restricted {

// The child's exit status when it could not be restricted (not root, no mount namespaces).
inline constexpr int kCannotRestrict = 77;

struct Restriction {
  bool asNobody = false;
  std::string readOnlyDir;  // when set: this folder is mounted over itself read-only
};

// Runs argv[0] with the restriction, its standard output and error into outFile; the exit status,
// or -1 when it died. The child's environment is this process's.
inline int Run(const std::vector<std::string>& argv, const Restriction& how, const std::string& outFile) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    if (!how.readOnlyDir.empty()) {
      const char* dir = how.readOnlyDir.c_str();
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(dir, dir, nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ::_exit(kCannotRestrict);
    }
    if (how.asNobody) {
      if (::getuid() != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(kCannotRestrict);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace restricted
