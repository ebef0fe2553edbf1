// Readers and writers of the byte layouts that callers see.
#include <cstring>

#include "programs/programs.h"

namespace programs {
namespace {

// A terminated text starting at offset, or none.
std::optional<std::string_view> TextAt(std::span<const uint8_t> b, uint32_t offset, size_t minOffset) {
  // Offset 0 stands for no text. A minOffset above 0 also refuses texts that would start inside
  // the fixed record, and the search for the terminator stops at the end of the buffer.
  if (offset == 0 || offset < minOffset || offset >= b.size()) return std::nullopt;
  const auto* start = b.data() + offset;
  const void* nul = std::memchr(start, 0, b.size() - offset);
  if (!nul) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(nul) - start);
}

// Where the details record keeps the offset of each text. Entry i belongs to entry i of
// kTextMembers, so both tables must keep the same order.
constexpr size_t kTextFields[] = {12, 16, 20, 24, 28, 32};

std::optional<std::string> ProgramDefinition::*const kTextMembers[] = {
    &ProgramDefinition::title,     &ProgramDefinition::executable, &ProgramDefinition::parameters,
    &ProgramDefinition::directory, &ProgramDefinition::icon,       &ProgramDefinition::environment,
};

}  // namespace

std::optional<std::vector<TitleEntry>> ReadTitles(std::span<const uint8_t> buffer, uint32_t count) {
  // Dividing keeps a huge count from overflowing a product, and the check comes before reserve, so
  // count cannot ask for more memory than the buffer justifies.
  if (buffer.size() / kTitleRecordSize < count) return std::nullopt;
  std::vector<TitleEntry> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto rec = buffer.subspan(i * kTitleRecordSize, kTitleRecordSize);
    // Text offsets count from the start of the whole buffer, not from the record that holds them.
    auto title = TextAt(buffer, le::GetU32(rec, 12), 0);
    if (!title) return std::nullopt;
    out.push_back({le::GetU32(rec, 0), rec[4], rec[5], *title});
  }
  return out;
}

std::optional<std::string_view> DetailsRecord::Text(size_t field) const {
  // The last text offset field starts at byte 32.
  if (!Valid() || field > 32) return std::nullopt;
  return TextAt(b_, le::GetU32(b_, field), kDetailsRecordSize);
}

size_t DetailsSize(const ProgramDefinition& def) {
  size_t n = kDetailsRecordSize;
  for (auto member : kTextMembers) {
    // An empty text still takes one byte for its terminator, an absent one takes none: a title
    // "Edit" and empty parameters add 5 + 1 bytes.
    if (const auto& t = def.*member) n += t->size() + 1;
  }
  return n;
}

size_t WriteDetails(const ProgramDefinition& def, std::span<uint8_t> buffer) {
  size_t need = DetailsSize(def);
  // Offsets are stored in 32 bits, hence the upper limit. Nothing has been written yet when 0 is
  // returned.
  if (buffer.size() < need || need > UINT32_MAX) return 0;
  // Absent texts are skipped below, so their offsets stay 0, which ReadDetails takes as absent.
  std::memset(buffer.data(), 0, kDetailsRecordSize);
  le::PutU32(buffer, 0, kDetailsRecordSize);
  buffer[4] = def.type;
  buffer[5] = def.flags;
  size_t at = kDetailsRecordSize;
  for (size_t i = 0; i < std::size(kTextFields); ++i) {
    const auto& text = def.*kTextMembers[i];
    if (!text) continue;
    le::PutU32(buffer, kTextFields[i], static_cast<uint32_t>(at));
    if (!text->empty()) std::memcpy(buffer.data() + at, text->data(), text->size());
    at += text->size();
    buffer[at++] = 0;
  }
  profile::WriteWindowPos(def.position, buffer.subspan(kDetailsPositionOffset, profile::WindowPos::kSize));
  return need;
}

std::optional<ProgramDefinition> ReadDetails(std::span<const uint8_t> buffer) {
  DetailsRecord rec(buffer);
  if (!rec.Valid()) return std::nullopt;
  ProgramDefinition def;
  def.type = rec.Type();
  def.flags = rec.Flags();
  for (size_t i = 0; i < std::size(kTextFields); ++i) {
    // An absent text leaves its member unset, but an offset that leads to no terminated text fails
    // the whole read.
    if (rec.TextOffset(kTextFields[i]) == 0) continue;
    auto text = rec.Text(kTextFields[i]);
    if (!text) return std::nullopt;
    def.*kTextMembers[i] = std::string(*text);
  }
  def.position = rec.Position();
  return def;
}

// Group 42 gives "VY_ProgramList042". The schema's triggers build and parse the same name, so the
// prefix and the three digits must change together with them.
std::string OrderAppName(ProgramHandle group) {
  uint32_t n = GroupNumber(group);
  // A fourth digit would not fit the name, so larger numbers give an empty one.
  if (n > 999) return {};
  char digits[4] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                    static_cast<char>('0' + n % 10), 0};
  return std::string("VY_ProgramList") + digits;
}

std::vector<ProgramHandle> ReadOrderHandles(std::span<const uint8_t> record) {
  std::vector<ProgramHandle> out;
  // An incomplete entry at the end is ignored. Repeated handles are kept.
  for (size_t at = 0; at + kOrderEntrySize <= record.size(); at += kOrderEntrySize) {
    out.push_back(le::GetU32(record, at));
  }
  return out;
}

// The length is in bytes, not characters, and a zero byte is not looked for here.
bool ValidTitle(std::string_view title) { return !title.empty() && title.size() <= kMaxTitle; }

Error CheckProgram(const ProgramDefinition& def) {
  if (!def.title || !ValidTitle(*def.title)) return Error::InvalidTitle;
  if (def.type == kTypeGroup || def.type > kTypeDosWindowed) return Error::InvalidRecord;
  for (auto member : kTextMembers) {
    const auto& t = def.*member;
    // The byte layouts end a text at its first zero byte, so one inside would cut the text short
    // when read back. This loop covers the title too.
    if (t && (t->size() > kMaxText || t->find('\0') != std::string::npos)) return Error::InvalidRecord;
  }
  return Error::None;
}

std::string_view ErrorText(Error e) {
  switch (e) {
    case Error::None: return "no error";
    case Error::NotFound: return "no such group or program";
    case Error::InvalidTitle: return "the title is empty or longer than 60 bytes";
    case Error::DuplicateTitle: return "the title is already taken";
    case Error::InvalidRecord: return "the program definition is not valid";
    case Error::NotEmpty: return "the group is not empty";
    case Error::NoRoom: return "no free group or program number is left";
    case Error::BufferTooSmall: return "the buffer is too small";
    case Error::StoreFailed: return "the profile cannot be read or written";
    default: break;  // a kernel code; the program list answers none of them
  }
  return "unknown error";
}

}  // namespace programs
