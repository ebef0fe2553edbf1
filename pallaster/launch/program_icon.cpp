#include "launch/program_icon.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/kernel.h"
#include "launch/exe_resources.h"
#include "launch/icon_cache.h"
#include "launch/theme_icon.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "text/dbcs.h"
#include "vantry/parts.h"
#include "xdg/xdg.h"

namespace pallaster {

namespace {

constexpr std::string_view kIconAttribute = ".ICON";
// The attribute's data in the answer list: list length (4), flags, name length and value length
// (4), ".ICON" and its terminator (6), the value's type and length (4).
constexpr size_t kAttributeDataAt = 18;
constexpr size_t kAttributeAnswerBytes = 65535;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether a file name ends in the extension (given in small letters), whatever its case.
bool HasExtension(std::string_view file, std::string_view ext) {
  if (file.size() < ext.size()) return false;
  std::string end(file.substr(file.size() - ext.size()));
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ext;
}

// Drawn by the icon-theme library at the size icons are shown, whatever the file's size.
gpi::IconPtr SvgIcon(std::string_view file) {
  const auto host = kernel::ResolvePath(file);
  std::vector<uint32_t> argb;
  if (!host || !xdg::RenderSvgIcon(host->string(), gpi::kIconSize.cx, argb)) return nullptr;
  return gpi::IconFromImage(gpi::kIconSize.cx, gpi::kIconSize.cy, argb, {0, 0});
}

// XPM is text, often larger than the scratch area for the image it holds: read into its own buffer,
// then reduced to the icon size as a PNG image is.
gpi::IconPtr XpmIcon(kernel::File& f, uint64_t size) {
  if (size > xdg::kMaxXpmBytes) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (f.Read(data).ValueOr(0) != data.size()) return nullptr;
  f.Close();
  const std::optional<xdg::XpmImage> image = xdg::DecodeXpm(data, nullptr);
  if (!image) return nullptr;
  // The icon's hot spot counts from its lower-left corner; the file's from the top.
  const gpi::Point hotspot = image->hasHotspot ? gpi::Point{image->hotX, image->height - 1 - image->hotY}
                                               : gpi::Point{0, image->height - 1};
  return gpi::IconFromImage(image->width, image->height, image->argb, hotspot);
}

// Pointer-format, PNG and ICO data, read into the scratch area.
gpi::IconPtr DataIcon(kernel::File& f, uint64_t size, std::span<uint8_t> scratch) {
  if (size >= kMaxIconBytes || size > scratch.size()) return nullptr;
  std::span<uint8_t> data = scratch.first(static_cast<size_t>(size));
  if (f.Read(data).ValueOr(0) != data.size()) return nullptr;
  f.Close();
  return gpi::IconFromData(data);
}

// Where a program's executable is: a text with a separator as it stands; otherwise searched in the
// current directory and along PATH. Empty when it is not found.
std::string LocateExecutable(const std::string& executable) {
  const DbcsInfo& dbcs = Starter().dbcs;
  if (executable.empty()) return "";
  if (findChar(dbcs, executable.c_str(), '\\') || findChar(dbcs, executable.c_str(), '/')) return executable;
  return kernel::SearchPath(executable).ValueOr("");
}

// The icons made from files, while any item still holds them: programs that name the same file
// share one image. A file that changed (another size, time or inode) is read again.
class IconFileCache {
 public:
  gpi::IconPtr Find(const kernel::File::Identity& id) {
    std::lock_guard lk(mu_);
    const auto [first, last] = icons_.equal_range(id.inode);
    for (auto it = first; it != last; ++it)
      if (it->second.id == id)
        if (gpi::IconPtr icon = it->second.icon.lock()) return icon;
    return nullptr;
  }
  void Add(const kernel::File::Identity& id, const gpi::IconPtr& icon) {
    std::lock_guard lk(mu_);
    if (icons_.size() >= pruneAt_) {
      std::erase_if(icons_, [](const auto& kv) { return kv.second.icon.expired(); });
      pruneAt_ = std::max<size_t>(64, 2 * icons_.size());
    }
    icons_.emplace(id.inode, Held{id, icon});
  }

 private:
  struct Held {
    kernel::File::Identity id;
    std::weak_ptr<const gpi::Icon> icon;
  };
  std::mutex mu_;
  std::unordered_multimap<uint64_t, Held> icons_;
  size_t pruneAt_ = 64;
};

// The running engine's, as the icons are; without an engine nothing is shared.
IconFileCache* SharedIcons() { return vantry::EngineObject<IconFileCache>(); }
// The icons kept across starts; read at the first icon file, written when new ones were read.
IconFileStore* StoredIcons() { return vantry::EngineObject<IconFileStore>(); }

}  // namespace

gpi::IconPtr IconFromFile(std::string_view file, std::span<uint8_t> scratch) {
  if (file.empty()) return nullptr;
  auto opened = kernel::File::Open(file, kernel::OpenMode::Read);
  if (!opened) return nullptr;
  kernel::File& f = *opened;
  const auto identity = f.QueryIdentity();
  if (!identity) return nullptr;
  const kernel::File::Identity& id = *identity;
  IconFileCache* shared = SharedIcons();
  if (gpi::IconPtr icon = shared ? shared->Find(id) : nullptr) return icon;
  // SVG is drawn by a library loaded apart, whose version nothing here can tell without loading it.
  const bool svg = HasExtension(file, ".svg");
  IconFileStore* stored = svg ? nullptr : StoredIcons();
  gpi::IconPtr icon = stored ? stored->Find(file, id) : nullptr;
  if (!icon) {
    icon = svg                           ? SvgIcon(file)
           : HasExtension(file, ".xpm") ? XpmIcon(f, id.size)
                                        : DataIcon(f, id.size, scratch);
    if (icon && stored) stored->Put(file, id, *icon);
  }
  if (icon && shared) shared->Add(id, icon);
  return icon;
}

void SaveIconCache() {
  if (IconFileStore* stored = StoredIcons(); stored && stored->HasNews()) stored->Save();
}

gpi::IconPtr IconFromAttribute(std::string_view file, std::span<uint8_t> scratch) {
  std::span<uint8_t> answer = scratch.first(std::min(scratch.size(), kAttributeAnswerBytes));
  const auto got = kernel::QueryExtendedAttribute(file, kIconAttribute, answer);
  if (!got) return nullptr;
  const size_t used = *got;
  if (used < kAttributeDataAt || le::GetU16(answer, 6) == 0) return nullptr;
  const size_t length = le::GetU16(answer, kAttributeDataAt - 2);
  if (kAttributeDataAt + length > used) return nullptr;
  return gpi::IconFromData(answer.subspan(kAttributeDataAt, length));
}

gpi::IconPtr IconBesideFile(std::string_view file, std::span<uint8_t> scratch) {
  if (gpi::IconPtr icon = IconFromAttribute(file, scratch)) return icon;
  // The period must be in the file's own name: one in a folder's name leads to some other file.
  const std::string path(file);
  const DbcsInfo& dbcs = Starter().dbcs;
  const char* start = path.c_str();
  const char* period = nullptr;
  for (const char* p = start + path.size(); p > start;) {
    p = previousChar(dbcs, start, p);
    if (IsSeparator(*p)) break;
    if (*p == '.') {
      period = p;
      break;
    }
  }
  if (!period) return nullptr;
  const std::string stem(start, period);
  if (gpi::IconPtr icon = IconFromFile(stem + ".ICO", scratch)) return icon;
  // Host folders tell capitals from small letters, and Linux users name their files in small ones.
  return path[0] == '/' ? IconFromFile(stem + ".ico", scratch) : nullptr;
}

gpi::IconPtr IconFromExecutable(std::string_view file, std::span<uint8_t> scratch) {
  if (gpi::IconPtr icon = IconFromAttribute(file, scratch)) return icon;
  if (const auto kind = kernel::QueryExecutableType(file); !kind || (*kind & kernel::kExeDos)) return nullptr;
  auto opened = kernel::File::Open(file, kernel::OpenMode::Read);
  if (!opened) return nullptr;
  kernel::File& f = *opened;
  const ReadAt read = [&f](uint64_t offset, std::span<uint8_t> into) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    const auto at = f.Seek(static_cast<int64_t>(offset), kernel::SeekFrom::Begin);
    return at && *at == offset && f.Read(into).ValueOr(0) == into.size();
  };
  const std::optional<ExeResource> found = FindIconResource(read, scratch);
  if (!found) return nullptr;
  std::vector<uint8_t> data(found->length);
  if (!read(found->offset, data)) return nullptr;
  return gpi::IconFromData(data);
}

uint32_t FindProgramIcon(const ItemEntry& entry, std::span<uint8_t> scratch) {
  programs::ProgramListService* service = Starter().programList;
  if (!service) return 0;
  const uint32_t size = service->QueryDefinition(entry.handle, {}).ValueOr(0);
  if (size < programs::kDetailsRecordSize) return 0;
  std::vector<uint8_t> details(size);
  le::PutU32(details, 0, programs::kDetailsRecordSize);
  if (service->QueryDefinition(entry.handle, details).ValueOr(0) == 0) return 0;
  const programs::DetailsRecord record(details);

  const std::string iconFile(record.Icon().value_or(""));
  if (!iconFile.empty())
    if (gpi::IconPtr icon = IconFromFile(iconFile, scratch)) return KeepIcon(std::move(icon));

  gpi::IconPtr icon;
  std::string executable;
  switch (entry.type) {
    case programs::kTypeVantry:
      executable = LocateExecutable(std::string(record.Executable().value_or("")));
      if (!executable.empty()) icon = IconFromExecutable(executable, scratch);
      break;
    case programs::kTypeDefault:
    case programs::kTypeFullScreenText:
    case programs::kTypeWindowedText:
      executable = LocateExecutable(std::string(record.Executable().value_or("")));
      if (!executable.empty()) icon = IconBesideFile(executable, scratch);
      break;
    default:
      return 0;  // DOS programs and groups: only the icon file of their definition
  }
  // A Linux program carries no icon of its own: the desktop's theme may have one for it.
  if (!icon && !executable.empty()) icon = IconFromTheme(executable, scratch);
  return icon ? KeepIcon(std::move(icon)) : 0;
}

}  // namespace pallaster
