// Runs one program with its arguments, exactly as given. Terminals such as xterm hand a lone word
// after "-e" that they cannot exec to a shell as command text; giving them this helper first
// means a program name is only ever a name, and no shell is involved.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: pallaster-exec PROGRAM [ARGUMENT]...\n", stderr);
    return 2;
  }
  ::execvp(argv[1], argv + 1);
  const int error = errno;
  std::fprintf(stderr, "pallaster-exec: cannot start %s: %s\n", argv[1], std::strerror(error));
  // The shell's own answers, so that a terminal kept open shows the same as before.
  return error == ENOENT ? 127 : 126;
}
