// Icon data and segmented executables made by the tests: pointer-format records whose size tells
// them apart, and NE files with the resources a test asks for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gpi/icon.h"

namespace icons_test {

// A square colour icon of side n in the pointer format ("CI").
inline std::vector<uint8_t> PointerRecord(int32_t n) {
  std::vector<uint32_t> argb(static_cast<size_t>(n) * n, 0xFF2080C0u);
  const gpi::IconPtr icon = gpi::IconFromImage(n, n, argb, {0, 0}, {256, 256});
  return gpi::EncodePointerRecord(*icon);
}

// The same icon as a one-element array ("BA" with "CI" at offset 14).
inline std::vector<uint8_t> PointerArray(int32_t n) {
  std::vector<uint32_t> argb(static_cast<size_t>(n) * n, 0xFF2080C0u);
  const gpi::IconPtr icon[] = {gpi::IconFromImage(n, n, argb, {0, 0}, {256, 256})};
  return gpi::EncodePointerArray(icon);
}

struct Resource {
  uint16_t type = 1;
  uint16_t id = 0;
  std::vector<uint8_t> data;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A window-system NE program: the old header points at the new one at 64; the resource segments'
// entries follow it, then the resource table; the data lie on 16-byte sectors after them.
inline std::vector<uint8_t> SegmentedExe(const std::vector<Resource>& resources) {
  const size_t n = resources.size();
  std::vector<uint8_t> b(128 + 12 * n, 0);
  b[0] = 'M';
  b[1] = 'Z';
  b[0x18] = 0x40;
  b[60] = 64;
  b[64] = 'N';
  b[65] = 'E';
  Put16(b, 64 + 12, 0x0300);  // a window-system program
  Put16(b, 64 + 36, static_cast<uint32_t>(64 + 8 * n));
  b[64 + 50] = 4;
  Put16(b, 64 + 52, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    b.resize((b.size() + 15) / 16 * 16, 0);
    const size_t sector = b.size() / 16;
    Put16(b, 128 + 8 * i, static_cast<uint32_t>(sector));
    Put16(b, 128 + 8 * i + 2, static_cast<uint32_t>(resources[i].data.size()));
    Put16(b, 128 + 8 * n + 4 * i, resources[i].type);
    Put16(b, 128 + 8 * n + 4 * i + 2, resources[i].id);
    b.insert(b.end(), resources[i].data.begin(), resources[i].data.end());
  }
  return b;
}

// An XPM 3 file: colour lines such as ". c None", then rows of pels of `cpp` characters each.
inline std::string XpmText(const std::vector<std::string>& colors, const std::vector<std::string>& rows, int cpp = 1) {
  const size_t width = rows.empty() ? 0 : rows[0].size() / static_cast<size_t>(cpp);
  std::string text = "/* XPM */\nstatic char *icon[] = {\n/* width height colours chars */\n\"" +
                     std::to_string(width) + " " + std::to_string(rows.size()) + " " + std::to_string(colors.size()) +
                     " " + std::to_string(cpp) + "\",\n";
  for (const std::string& c : colors) text += "\"" + c + "\",\n";
  for (const std::string& r : rows) text += "\"" + r + "\",\n";
  return text + "};\n";
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

}  // namespace icons_test
