// Whole-program runs: the pallaster binary on a headless screen with the profile "p.db" of a
// temporary folder, driven by a script and read through its dump and its screenshot.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gpi/icon.h"
#include "starter_fixture.h"

namespace pallaster_test {

// Runs pallaster with the script on the folder's profile and answers its exit status; its
// standard error goes to the folder's "err".
inline int RunPallaster(const TempDir& dir, const std::string& script, const std::string& extra = "") {
  std::ofstream(dir.Path() / "t.script") << script;
  const std::string cmd = std::string(PALLASTER_BIN) + " --headless --no-import --profile " + (dir.Path() / "p.db").string() +
                          " --script " + (dir.Path() / "t.script").string() + " " + extra + " 2>" +
                          (dir.Path() / "err").string();
  return WEXITSTATUS(std::system(cmd.c_str()));
}

inline nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream f(p);
  return nlohmann::json::parse(f);
}

// A screenshot's pels, top row first as the PNG holds them; At counts y from the bottom, as the
// window system does.
struct Shot {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> argb;
  gpi::Color At(int32_t x, int32_t y) const { return argb[static_cast<size_t>((h - 1 - y) * w + x)] & 0xFFFFFF; }
};

// False when the file is missing or not a PNG.
inline bool ReadShot(const std::filesystem::path& p, Shot& shot) {
  std::ifstream f(p, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), {});
  return gpi::DecodePng(png, shot.w, shot.h, shot.argb);
}

}  // namespace pallaster_test
