// png2ptr: converts PNG images to the pointer file format (docs/pointer-format.md).
//
//   png2ptr [--hotspot X,Y] [--size WxH] INPUT.png [INPUT2.png ...] -o OUTPUT
//
// One input gives a "CI" file, several a "BA" array in the order given. Pels with alpha of 128 or
// more are opaque. --size reduces larger images to fit (default: kept as they are, at most
// 256 x 256). --hotspot counts from the image's top-left pel, as image editors show it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gpi/icon.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: png2ptr [--hotspot X,Y] [--size WxH] INPUT.png [INPUT2.png ...] -o OUTPUT\n");
  return 2;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > (64 << 20)) return false;  // no PNG worth converting is larger
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), size);
  return static_cast<bool>(in);
}

// Writes beside the target and renames, so a failed run never leaves a half-written file.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) std::remove(temp.c_str());
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  int hx = 0, hy = 0;
  gpi::Size size{256, 256};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--hotspot" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &hx, &hy) != 2 || hx < 0 || hy < 0) {
        std::fprintf(stderr, "png2ptr: --hotspot wants X,Y (two numbers of 0 or more)\n");
        return 2;
      }
    } else if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &size.cx, &size.cy) != 2 || size.cx < 1 || size.cy < 1 || size.cx > 256 ||
          size.cy > 256) {
        std::fprintf(stderr, "png2ptr: --size wants WxH, each 1 to 256\n");
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || output.empty()) return Usage();

  std::vector<gpi::IconPtr> icons;
  for (const std::string& path : inputs) {
    std::vector<uint8_t> data;
    if (!ReadFile(path, data)) {
      std::fprintf(stderr, "png2ptr: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    int32_t w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (!gpi::DecodePng(data, w, h, argb)) {
      std::fprintf(stderr, "png2ptr: %s is not a readable PNG image\n", path.c_str());
      return 1;
    }
    if (hx >= w || hy >= h) {
      std::fprintf(stderr, "png2ptr: the hotspot %d,%d lies outside %s (%dx%d)\n", hx, hy, path.c_str(), w, h);
      return 1;
    }
    gpi::IconPtr icon = gpi::IconFromImage(w, h, argb, {hx, h - 1 - hy}, size);
    if (!icon) {
      std::fprintf(stderr, "png2ptr: %s holds no image\n", path.c_str());
      return 1;
    }
    icons.push_back(std::move(icon));
  }
  const std::vector<uint8_t> file =
      icons.size() == 1 ? gpi::EncodePointerRecord(*icons.front()) : gpi::EncodePointerArray(icons);
  if (file.empty() || !gpi::IconFromPointerData(file)) {
    std::fprintf(stderr, "png2ptr: the images cannot be stored in a pointer file\n");
    return 1;
  }
  if (file.size() >= 65536)
    std::fprintf(stderr, "png2ptr: warning: %s will be %zu bytes; program icon files must stay below 65536\n",
                 output.c_str(), file.size());
  if (!WriteFile(output, file)) {
    std::fprintf(stderr, "png2ptr: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
