// A stand-in program for the session tests: writes its arguments, working directory and
// environment to the file named by RECORDER_OUT (one "arg:", "cwd:" or "env:" line each; a line
// feed in an argument is written as a backslash and "n"), then sleeps RECORDER_SLEEP_MS
// milliseconds and exits with RECORDER_EXIT.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

int main(int argc, char** argv) {
  const char* out = std::getenv("RECORDER_OUT");
  if (out && *out) {
    // Written beside the target and renamed, so a reader never sees half a record.
    std::string temporary = std::string(out) + ".part" + std::to_string(getpid());
    {
      std::ofstream f(temporary, std::ios::binary);
      for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        for (size_t at = 0; (at = arg.find('\n', at)) != std::string::npos; at += 2) arg.replace(at, 1, "\\n");
        f << "arg:" << arg << '\n';
      }
      std::error_code ec;
      f << "cwd:" << std::filesystem::current_path(ec).string() << '\n';
      for (char** e = environ; *e; ++e) f << "env:" << *e << '\n';
    }
    std::filesystem::rename(temporary, out);
  }
  if (const char* ms = std::getenv("RECORDER_SLEEP_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  const char* code = std::getenv("RECORDER_EXIT");
  return code ? std::atoi(code) : 0;
}
