// The executable-type query reads real files, so each input is written to one temporary file and
// the query asked about it: any content must give a known kind or BadExecutableFormat.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "kernel/kernel.h"

namespace fuzz {
namespace {

// Checks the executable-type query against arbitrary file contents. The entry function has one
// shared file hold the input, passes its path to the query, and then compares the answer with the
// kinds allowed and with the input's first bytes. A bad-format answer counts as a refused input,
// not a failure.
class TempFile {
 public:
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/pallaster-fuzz-exetype-" + std::to_string(getpid());
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd_ >= 0, "the temporary file can be made");
  }
  ~TempFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  const std::string& Hold(std::span<const uint8_t> data) {
    // Without this, a 3-byte input after a 10-byte one would keep 7 old bytes.
    Require(ftruncate(fd_, 0) == 0, "the temporary file can be emptied");
    size_t done = 0;
    while (done < data.size()) {
      // A short write is continued: if 4 of 10 bytes go out, the next call writes 6 at offset 4.
      const ssize_t n = pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
      Require(n > 0, "the temporary file can be written");
      done += static_cast<size_t>(n);
    }
    return path_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

bool KnownKind(uint16_t kind) {
  using namespace kernel;
  // The bound bit is cleared for the range test only; kExeDll and kExeDos are matched against the
  // whole value.
  const uint16_t base = kind & ~kExeBound;
  return kind == kExeDll || kind == kExeDos || base <= kExeWindowApi;
}

}  // namespace

bool ExecutableType(std::span<const uint8_t> data) {
  static TempFile file;
  const auto answer = kernel::QueryExecutableType(file.Hold(data));
  Require(answer || answer.Failure() == kernel::Error::BadExecutableFormat,
          "a readable file is a known kind or a bad executable format");
  if (!answer) return false;
  const uint16_t kind = *answer;
  Require(KnownKind(kind), "the kind is one the header names");
  const auto starts = [&](std::string_view s) {
    return data.size() >= s.size() && std::equal(s.begin(), s.end(), data.begin(),
                                                  [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
  };
  if (starts("#!")) Require(kind == kernel::kExeWindowCompatible, "a script is a window-compatible program");
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7F
  // escape.
  if (starts("\x7F" "ELF"))
    Require(kind == kernel::kExeWindowCompatible || kind == kernel::kExeWindowApi || kind == kernel::kExeDll,
            "an ELF file is a program or a library");
  return true;
}

}  // namespace fuzz
