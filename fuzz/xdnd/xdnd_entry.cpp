// What the X11 host receives from a program that drags files onto it: the input is read as the
// five data words of an enter message followed by the source's type list, and as the
// "text/uri-list" the drag's selection holds. An accepted list names only local paths that a
// Vantry program can take, and goes into a FileDrop record and out again unchanged; a refused one
// leaves no paths behind and says why.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "host/file_drop.h"

namespace fuzz {
namespace {

constexpr uint32_t kUriList = 0x1F4;  // the atom the server gave "text/uri-list"

bool TypeList(std::span<const uint8_t> data) {
  if (data.size() < 20) return false;
  std::vector<uint32_t> words((data.size() - 20) / 4);
  uint32_t enter[5];
  std::memcpy(enter, data.data(), sizeof enter);
  if (!words.empty()) std::memcpy(words.data(), data.data() + 20, words.size() * 4);
  const bool offered = host::XdndOffersType(enter, words, kUriList);
  const bool longList = enter[1] & 1;
  const bool named = longList ? std::ranges::count(words, kUriList) > 0
                              : std::count(enter + 2, enter + 5, kUriList) > 0;
  Require(offered == named, "a drag offers the types its message or its list names, and no others");
  Require(!host::XdndOffersType(enter, words, 0), "None is never an offered type");
  return offered;
}

}  // namespace

bool Xdnd(std::span<const uint8_t> data) {
  const bool offered = TypeList(data);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<std::string> paths{"left over"};
  std::string error;
  if (!host::ParseUriList(text, "pallaster-host", paths, error)) {
    Require(paths.empty(), "a refused list leaves no paths");
    Require(!error.empty(), "a refused list says why");
    return offered;
  }
  Require(!paths.empty(), "an accepted list names files");
  std::string names;
  for (const std::string& p : paths) {
    Require(p.size() <= host::kMaxDroppedPathBytes, "a path fits a Vantry program's path");
    Require(p.starts_with('/'), "a path is an absolute local path");
    Require(p.find_first_of(std::string_view("\0\n\r", 3)) == std::string::npos,
            "a path holds no NUL, newline or carriage return");
    if (!names.empty()) names += '\n';
    names += p;
  }
  Require(names.size() <= host::kMaxDroppedNamesBytes, "a drop brings no more than the limit");
  const std::vector<uint8_t> record = host::WriteFileDrop({{3, -4}, host::kFileKindPrograms, 1, names});
  host::FileDrop back;
  Require(host::ReadFileDrop(record, back, error), "a written drop record reads back");
  Require(back.names == names && back.at.x == 3 && back.at.y == -4 && back.oneStart == 1,
          "a drop record keeps its names and point");
  Require(host::SplitDropNames(back.names) == paths, "the record's names are the dropped paths");
  return true;
}

}  // namespace fuzz
