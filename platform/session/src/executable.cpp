#include "executable.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/kernel.h"

namespace session::detail {
namespace {

using kernel::Code;
using kernel::Error;

// The interpreter a "#!" line names, as the kernel reads it: after the "#!" and any blanks, up
// to the next blank or the line's end. Empty when the file is not a script or cannot be read
// (a program may be run without being readable).
std::string Interpreter(const std::filesystem::path& program) {
  const int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  char head[256];
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n < 2 || head[0] != '#' || head[1] != '!') return {};
  std::string_view line(head + 2, static_cast<size_t>(n - 2));
  line = line.substr(0, line.find('\n'));
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return std::string(line.substr(0, line.find_first_of(" \t")));
}

// Whether a file may be run by exec; the errno when not.
int RunnableFile(const std::filesystem::path& file) {
  struct stat st{};
  if (stat(file.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (access(file.c_str(), X_OK) != 0) return errno;
  return 0;
}

Error CodeOf(int error) {
  if (error == EISDIR) return Error::AccessDenied;
  if (error == ENOTDIR) return Error::PathNotFound;
  return kernel::FromErrno(error);
}

}  // namespace

std::string Cause(int error, std::string_view file, std::string_view role) {
  std::string text = std::strerror(error);
  text += ": ";
  text += file;
  if (!role.empty()) {
    text += " (";
    text += role;
    text += ")";
  }
  return text;
}

std::string CodeCause(Error code, std::string_view file, std::string_view role) {
  int error = 0;
  switch (code) {
    case Error::FileNotFound: case Error::PathNotFound: error = ENOENT; break;
    case Error::AccessDenied: error = EACCES; break;
    case Error::NotEnoughMemory: error = ENOMEM; break;
    case Error::InvalidParameter: error = EINVAL; break;
    case Error::BadExecutableFormat: error = ENOEXEC; break;
    case Error::NameTooLong: error = ENAMETOOLONG; break;
    case Error::TooManyOpenFiles: error = EMFILE; break;
    case Error::InvalidDrive: return Cause(ENODEV, file, role.empty() ? "its drive is not mapped to a folder" : role);
    case Error::NotReady: return Cause(ENOENT, file, role.empty() ? "the folder of its drive is missing" : role);
    default: break;
  }
  if (error != 0) return Cause(error, file, role);
  std::string text = "Error " + std::to_string(kernel::Code(code)) + ": " + std::string(file);
  if (!role.empty()) text += " (" + std::string(role) + ")";
  return text;
}

Error CheckExecutable(const std::filesystem::path& program, std::string& cause, std::string_view role) {
  if (const int error = RunnableFile(program)) {
    cause = Cause(error, program.string(), role);
    return CodeOf(error);
  }
  const std::string interpreter = Interpreter(program);
  if (interpreter.empty()) return Error::None;
  if (const int error = RunnableFile(interpreter)) {
    cause = Cause(error, interpreter, "the interpreter of " + program.string());
    // A missing interpreter fails the exec as a missing program does.
    return CodeOf(error);
  }
  return Error::None;
}

}  // namespace session::detail
