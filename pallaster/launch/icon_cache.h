// Program icons kept across starts, as icon files give them once read and reduced to the size they
// are drawn at ($XDG_CACHE_HOME/pallaster/icons, else ~/.cache/pallaster/icons). Decoding the icons
// of the items on screen (inflating PNG data, reducing 48 x 48 images) is most of a start-up's icon
// work; an icon file that is the same file as when it was read (path, device, inode, size,
// modification and change time) takes its mask and colour pels from here instead.
//
// One file: a header, an index read with the header at the first look-up, then each icon's pels,
// read when that icon is asked for. The file is outside input: a damaged, foreign or older one
// (another build of this program or of libpng) is ignored and written again. It holds at most
// kMaxIcons icons, those used in the last kKeepSaves writes whose files still exist unchanged.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gpi/icon.h"
#include "kernel/kernel.h"

namespace pallaster {

class IconFileStore {
 public:
  static constexpr size_t kMaxIcons = 512;
  static constexpr uint32_t kKeepSaves = 16;
  static constexpr int32_t kMaxSide = 256;

  IconFileStore();    // reads nothing until the first look-up
  ~IconFileStore();  // saves what is new
  IconFileStore(const IconFileStore&) = delete;
  IconFileStore& operator=(const IconFileStore&) = delete;

  // The icon read before from this file when it is unchanged since.
  gpi::IconPtr Find(std::string_view file, const kernel::File::Identity& id);
  // Keeps the icon read now from the file, for the next Save.
  void Put(std::string_view file, const kernel::File::Identity& id, const gpi::Icon& icon);
  // Writes the file again when anything was added or found damaged; failures change nothing and
  // are not reported.
  void Save();
  bool HasNews() const;

 private:
  struct Entry {
    std::string file;
    kernel::File::Identity id;
    int32_t width = 0, height = 0;
    gpi::Point hotspot;
    bool color = false;
    uint32_t generation = 0;  // the write it was last used before
    uint64_t at = 0;          // where its pels are in the file read, when `pels` is empty
    uint64_t hash = 0;
    std::vector<uint8_t> pels;  // an icon put since the file was read
  };

  void Open();
  void Load();
  bool ReadPels(const Entry& e, std::vector<uint8_t>& out);
  void Damaged();

  mutable std::mutex mu_;
  bool opened_ = false;
  std::string path_;
  std::string version_;
  kernel::File file_;  // the file the index was read from
  uint32_t generation_ = 0;
  std::vector<Entry> entries_;
  std::unordered_multimap<uint64_t, size_t> byInode_;  // into entries_
  bool changed_ = false;
};

}  // namespace pallaster
