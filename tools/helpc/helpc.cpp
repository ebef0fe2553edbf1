// helpc: compiles a readable help source into a help file (docs/help-format.md).
//
//   helpc SOURCE OUTPUT
//
// A source with a fault is reported as "SOURCE:line N: what is wrong" and no file is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "help/help.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpc SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "helpc: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();
  std::string error;
  auto file = help::CompileHelpSource(source.str(), &error);
  if (!file) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  // Written beside the target first, so that a failed write never leaves half a help file.
  std::filesystem::path out = argv[2];
  std::filesystem::path temp = out;
  temp += ".tmp";
  {
    std::ofstream o(temp, std::ios::binary | std::ios::trunc);
    std::string bytes = help::SerializeHelpFile(*file);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!o.flush()) {
      std::fprintf(stderr, "helpc: cannot write %s\n", temp.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, out, ec);
  if (ec) {
    std::fprintf(stderr, "helpc: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
