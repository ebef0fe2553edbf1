// The executable-type query: what kind of program a file holds, read from its content.
#include <array>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"

namespace kernel {
namespace {

// Libraries that only programs with windows link directly.
constexpr std::string_view kWindowLibraries[] = {
    "libX11.so", "libxcb.so", "libXt.so", "libXm.so", "libXaw", "libwayland-client.so", "libgtk-", "libgtk.",
    "libgdk-", "libadwaita-", "libQt5Gui.so", "libQt6Gui.so", "libQt5Widgets.so", "libQt6Widgets.so", "libQtGui.so",
    "libSDL-", "libSDL2-", "libSDL3.so", "libglfw.so", "libfltk.so", "libwx_", "libfox-"};

// Succeeds only if the whole span is filled, so a structure cut off by the end of the file counts
// as unreadable.
bool ReadAt(File& file, uint64_t offset, std::span<uint8_t> out) {
  if (!file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin)) return false;
  const auto got = file.Read(out);
  return got && *got == out.size();
}

struct Reader {
  bool bigEndian = false;
  // The bytes 12 34 (hex) read as 0x3412 in little-endian order and 0x1234 in big-endian. Nothing
  // is checked here: the caller must keep at + width inside the span and width at most 8.
  uint64_t Get(std::span<const uint8_t> b, size_t at, size_t width) const {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
      uint64_t byte = b[at + i];
      v |= bigEndian ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
    }
    return v;
  }
};

struct Segment {
  uint64_t type, offset, vaddr, filesz;
};

constexpr uint64_t kPtLoad = 1, kPtDynamic = 2, kPtInterp = 3;
constexpr uint64_t kDtNeeded = 1, kDtStrtab = 5, kDtSoname = 14, kDtFlags1 = 0x6ffffffb;
constexpr uint64_t kDf1Pie = 0x08000000;
constexpr size_t kMaxDynamic = 64 * 1024;

// Works from the fixed header to the program headers, then the dynamic section, then the names of
// the needed libraries. The failing returns all come before kind is set.
Error ElfKind(File& file, std::span<const uint8_t> header, uint16_t& kind) {
  bool is64 = header[4] == 2;
  if (header[4] != 1 && !is64) return Error::BadExecutableFormat;
  Reader r{header[5] == 2};
  uint64_t type = r.Get(header, 16, 2);
  if (type != 2 && type != 3) return Error::BadExecutableFormat;  // neither program nor shared object
  uint64_t phoff = is64 ? r.Get(header, 32, 8) : r.Get(header, 28, 4);
  size_t phentsize = r.Get(header, is64 ? 54 : 42, 2);
  size_t phnum = r.Get(header, is64 ? 56 : 44, 2);
  // 56 and 32 are the sizes of a 64-bit and a 32-bit program header. Larger entries are accepted
  // because the table is walked in steps of phentsize, and the limit of 256 entries keeps the
  // table below 16 MiB.
  if (phentsize < (is64 ? 56u : 32u) || phnum > 256) return Error::BadExecutableFormat;

  std::vector<uint8_t> table(phentsize * phnum);
  if (!ReadAt(file, phoff, table)) return Error::BadExecutableFormat;
  std::vector<Segment> segments;
  for (size_t i = 0; i < phnum; ++i) {
    std::span<const uint8_t> ph(table.data() + i * phentsize, phentsize);
    Segment s{};
    s.type = r.Get(ph, 0, 4);
    // The 64-bit layout has the flags right after the type, so the later fields are not merely
    // twice as wide but also placed differently.
    s.offset = is64 ? r.Get(ph, 8, 8) : r.Get(ph, 4, 4);
    s.vaddr = is64 ? r.Get(ph, 16, 8) : r.Get(ph, 8, 4);
    s.filesz = is64 ? r.Get(ph, 32, 8) : r.Get(ph, 16, 4);
    segments.push_back(s);
  }
  bool interpreter = false;
  const Segment* dynamic = nullptr;
  for (const Segment& s : segments) {
    if (s.type == kPtInterp) interpreter = true;
    // Points into segments, which must not grow from here on.
    if (s.type == kPtDynamic) dynamic = &s;
  }

  std::vector<uint64_t> needed;
  bool soname = false, pie = false;
  uint64_t strtab = 0;
  if (dynamic) {
    size_t entry = is64 ? 16 : 8;
    // Capped, then rounded down to whole entries: 100 bytes of 16-byte entries become 96.
    std::vector<uint8_t> dyn(std::min<uint64_t>(dynamic->filesz, kMaxDynamic) / entry * entry);
    if (!ReadAt(file, dynamic->offset, dyn)) return Error::BadExecutableFormat;
    for (size_t at = 0; at + entry <= dyn.size(); at += entry) {
      uint64_t tag = r.Get(dyn, at, entry / 2);
      uint64_t value = r.Get(dyn, at + entry / 2, entry / 2);
      if (tag == 0) break;
      // This is an offset into the string table, whose address may come in a later entry, so names
      // are read only after the loop.
      if (tag == kDtNeeded) needed.push_back(value);
      if (tag == kDtStrtab) strtab = value;
      if (tag == kDtSoname) soname = true;
      if (tag == kDtFlags1 && (value & kDf1Pie)) pie = true;
    }
  }
  // Position-independent programs share type 3 with libraries. The PIE flag settles it; failing
  // that, an interpreter without a soname marks a program, so a library that can also be run still
  // counts as a library.
  bool program = type == 2 || pie || (interpreter && !soname);
  if (!program) {
    kind = kExeDll;
    return Error::None;
  }
  // The string table's address is a memory address; find where that lies in the file.
  uint64_t strtabOffset = 0;
  bool mapped = false;
  for (const Segment& s : segments) {
    if (s.type == kPtLoad && strtab >= s.vaddr && strtab < s.vaddr + s.filesz) {
      // With strtab 0x1400 in a segment at address 0x1000 and file offset 0x200, the table lies at
      // 0x600 in the file.
      strtabOffset = strtab - s.vaddr + s.offset;
      mapped = true;
      break;
    }
  }
  // This answer stands unless a window library turns up below; names that cannot be read are
  // passed over rather than failing the query.
  kind = kExeWindowCompatible;
  if (!mapped) return Error::None;
  for (uint64_t name : needed) {
    std::array<uint8_t, 128> text{};
    if (!file.Seek(static_cast<int64_t>(strtabOffset + name), SeekFrom::Begin)) continue;
    const auto got = file.Read(text);
    if (!got) continue;
    std::string_view library(reinterpret_cast<const char*>(text.data()), *got);
    // Without a null in the bytes read, all of them are kept, which is enough for comparing
    // prefixes.
    library = library.substr(0, library.find('\0'));
    for (std::string_view w : kWindowLibraries) {
      if (library.starts_with(w)) {
        kind = kExeWindowApi;
        return Error::None;
      }
    }
  }
  return Error::None;
}

constexpr uint16_t kNeLibrary = 0x8000;
constexpr uint16_t kNeBound = 0x0800;

Error MzKind(File& file, std::span<const uint8_t> header, size_t headerSize, uint64_t fileSize, uint16_t& kind) {
  // A plain DOS program is the answer until a newer header proves otherwise, so a missing or
  // unreadable one is no error.
  kind = kExeDos;
  if (headerSize < 64) return Error::None;
  uint64_t newHeader = Reader{}.Get(header, 60, 4);
  std::array<uint8_t, 64> ne{};
  // An offset below 64 would point back into the DOS header, and the two signature bytes must lie
  // within the file.
  if (newHeader < 64 || newHeader + 2 > fileSize) return Error::None;
  // A header near the end is read as far as it goes: at 80 in a 100-byte file, 20 bytes.
  size_t want = std::min<uint64_t>(ne.size(), fileSize - newHeader);
  if (!ReadAt(file, newHeader, std::span(ne).first(want))) return Error::None;
  std::string_view signature(reinterpret_cast<const char*>(ne.data()), 2);
  if (signature == "NE") {
    if (want < 14) return Error::BadExecutableFormat;
    auto flags = static_cast<uint16_t>(Reader{}.Get(ne, 12, 2));
    if (flags & kNeLibrary) {
      kind = kExeDll;
    } else {
      // The type sits in bits 8 to 10 and the bound flag in bit 11, outside the mask. Flags of
      // 0x0B00 give type 3, with the bound flag added separately.
      kind = (flags >> 8) & 0x07;
      if (kind > kExeWindowApi) kind = kExeNotSpecified;
      if (flags & kNeBound) kind += kExeBound;
    }
  } else if (signature == "PE" || signature == "LE" || signature == "LX") {
    kind = kExeNotSpecified;  // another system's program format
  }
  return Error::None;
}

}  // namespace

ErrorOr<uint16_t> QueryExecutableType(std::string_view path) {
  uint16_t kind = 0;
  // Reads kind when its body runs, by which time the call in its argument has filled it in.
  const auto answer = [&kind](Error e) -> ErrorOr<uint16_t> {
    if (!Ok(e)) return e;
    return kind;
  };
  auto opened = File::Open(path, OpenMode::Read);
  if (!opened) return opened.Failure();
  File& file = *opened;
  const auto size = file.QuerySize();
  if (!size) return size.Failure();
  std::array<uint8_t, 64> header{};
  const auto read = file.Read(header);
  if (!read) return read.Failure();
  const size_t got = *read;
  std::span<const uint8_t> h(header.data(), got);
  // 52 bytes is a whole 32-bit ELF header. ElfKind gets the full zero-filled array rather than h,
  // so its fixed offsets stay in bounds after a shorter read.
  if (got >= 52 && h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F') return answer(ElfKind(file, header, kind));
  if (got >= 2 && h[0] == '#' && h[1] == '!') return kExeWindowCompatible;
  if (got >= 2 && ((h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M')))
    return answer(MzKind(file, header, got, *size, kind));
  return Error::BadExecutableFormat;
}

}  // namespace kernel
