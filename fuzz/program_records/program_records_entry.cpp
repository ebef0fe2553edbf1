// The program-list records a caller hands over or reads back: the same bytes are read as
// ProgramTitle records, a ProgramDetails record, a group's "ProgramEntry" order record and a
// "WindowPos" record. Whatever is accepted must point inside the buffer and survive being written
// again.
#include <cstring>
#include <optional>
#include <string_view>

#include "fuzz_entries.h"
#include "programs/programs.h"

namespace fuzz {
namespace {

using programs::ProgramDefinition;

// The end must lie strictly before the buffer's end to leave room for the terminator. In a 10-byte
// buffer, a text of 3 at offset 6 ends at 9 and its NUL is the last byte; a text of 4 ends at 10
// and fails before that byte is read.
bool Inside(std::span<const uint8_t> b, std::string_view text) {
  const auto* begin = reinterpret_cast<const char*>(b.data());
  return text.data() >= begin && text.data() + text.size() < begin + b.size() && text.data()[text.size()] == '\0' &&
         text.find('\0') == std::string_view::npos;
}

bool Titles(std::span<const uint8_t> data, uint32_t count) {
  const auto titles = programs::ReadTitles(data, count);
  if (!titles) return false;
  Require(titles->size() == count, "every title record is read");
  for (uint32_t i = 0; i < count; ++i) {
    const auto& t = (*titles)[i];
    // Records lie kTitleRecordSize apart from the start of the buffer, so record i is checked
    // against the raw bytes there.
    Require(t.handle == le::GetU32(data, i * programs::kTitleRecordSize), "the handle is the record's");
    Require(Inside(data, t.title), "a title is a terminated text inside the buffer");
  }
  return true;
}

bool Details(std::span<const uint8_t> data) {
  const std::optional<ProgramDefinition> def = programs::ReadDetails(data);
  // A second, field by field view of the same bytes, against which both the acceptance and the
  // refusal by ReadDetails are judged.
  const programs::DetailsRecord rec(data);
  const std::optional<std::string_view> texts[] = {rec.Title(),     rec.Executable(), rec.Parameters(),
                                                   rec.Directory(), rec.Icon(),       rec.Environment()};
  if (!def) {
    bool broken = !rec.Valid();
    // The six text offsets are 4 bytes apart from byte 12, in the order of texts: parameters, at
    // index 2, have theirs at 20. An offset of 0 means no text and is no reason to refuse.
    for (size_t i = 0; i < std::size(texts); ++i) broken |= rec.TextOffset(12 + 4 * i) != 0 && !texts[i];
    Require(broken, "a refused record is short or has an offset leading nowhere");
    return false;
  }
  Require(rec.Valid() && def->type == rec.Type() && def->flags == rec.Flags(), "type and flags are the record's");
  // In the record's field order.
  const std::optional<std::string>* fields[] = {&def->title,     &def->executable, &def->parameters,
                                                &def->directory, &def->icon,       &def->environment};
  // Fields and texts are matched by index, so both lists must keep the same order.
  for (size_t i = 0; i < std::size(fields); ++i) {
    Require(fields[i]->has_value() == texts[i].has_value(), "a text is present where its offset leads to one");
    if (texts[i]) {
      Require(Inside(data, *texts[i]) && texts[i]->data() >= reinterpret_cast<const char*>(data.data()) + 64,
              "a text lies inside the buffer past the record");
      Require(**fields[i] == *texts[i], "the definition holds the record's texts");
    }
  }
  Require(def->position == rec.Position(), "the position is the record's");
  (void)programs::CheckProgram(*def);

  // Filled with 0xAA, so a byte the writer fails to set does not pass for a zero offset or a
  // terminator.
  std::vector<uint8_t> again(programs::DetailsSize(*def), 0xAA);
  Require(programs::WriteDetails(*def, again) == again.size(), "a read definition can be written");
  Require(programs::ReadDetails(again) == def, "a written definition reads back the same");
  // This also shows that DetailsSize is the least size that will do, not merely one that is
  // enough.
  Require(programs::WriteDetails(*def, std::span(again).first(again.size() - 1)) == 0,
          "a buffer one byte short is refused");
  return true;
}

void Order(std::span<const uint8_t> data) {
  const auto handles = programs::ReadOrderHandles(data);
  Require(handles.size() == data.size() / programs::kOrderEntrySize, "every whole entry is read, no partial one");
  for (size_t i = 0; i < handles.size(); ++i)
    Require(handles[i] == le::GetU32(data, i * programs::kOrderEntrySize), "an entry begins with its handle");
}

bool Position(std::span<const uint8_t> data) {
  const auto pos = profile::ReadWindowPos(data);
  // Longer input is accepted as well: of 25 bytes the first 22 are the position, and only those
  // are compared below.
  Require(pos.has_value() == (data.size() >= profile::WindowPos::kSize), "22 bytes are a position");
  if (!pos) return false;
  uint8_t out[profile::WindowPos::kSize];
  Require(profile::WriteWindowPos(*pos, out), "a position can be written");
  Require(std::memcmp(out, data.data(), sizeof out) == 0, "a position is written as it was read");
  return true;
}

}  // namespace

bool ProgramRecords(std::span<const uint8_t> data) {
  // The count here is the number of whole records that fit, so the size alone gives no reason to
  // refuse.
  bool accepted = Titles(data, static_cast<uint32_t>(data.size() / programs::kTitleRecordSize));
  // Here the count comes from the input's first four bytes and may be far more than the buffer
  // holds. These bytes are also the first record's handle.
  if (data.size() >= 4) accepted |= Titles(data, le::GetU32(data, 0));
  // The |= does not short-circuit, so this reader runs even when an earlier one has accepted the
  // input.
  accepted |= Details(data);
  Order(data);
  accepted |= Position(data);
  return accepted;
}

}  // namespace fuzz
