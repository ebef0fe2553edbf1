// The Icon view's records from outside the program: the same bytes are read as an "IconPositions"
// record, an "AutoArrange" text and an IconDragRecord. What is accepted must be written back to the
// same bytes; what is refused must really be inconsistent. Accepted: any reader took the input.
#include <cstring>

#include "fuzz_entries.h"
#include "../../pallaster/views/icon/icon_records.h"

namespace fuzz {
namespace {

using namespace pallaster;

bool Positions(std::span<const uint8_t> data) {
  const std::vector<IconPosition> read = ReadIconPositions(data);
  Require(read.size() == data.size() / kIconPositionBytes, "every whole record is read, no partial one");
  const std::vector<uint8_t> again = EncodeIconPositions(read);
  Require(again.size() == read.size() * kIconPositionBytes, "eight bytes a record");
  Require(again.empty() || std::memcmp(again.data(), data.data(), again.size()) == 0,
          "positions are written as they were read");
  return !read.empty();
}

bool DragRecord(std::span<const uint8_t> data) {
  const std::optional<IconDragInfo> info = ReadIconDragRecord(data);
  if (!info) {
    const bool consistent = data.size() >= kDragHeaderBytes && le::GetU16(data, 4) == kDragElementBytes &&
                            le::GetU16(data, 0) == kDragHeaderBytes + kDragElementBytes * le::GetU16(data, 16) &&
                            le::GetU16(data, 0) <= data.size();
    Require(!consistent, "a refused record is short or its sizes disagree");
    return false;
  }
  const std::vector<uint8_t> again = EncodeIconDragRecord(*info);
  Require(again.size() == le::GetU16(data, 0), "the record's size is its own");
  // Offset 2 is reserved and written as 0; everything else comes back as it was.
  Require(std::memcmp(again.data(), data.data(), 2) == 0 &&
              std::memcmp(again.data() + 4, data.data() + 4, again.size() - 4) == 0,
          "a record is written as it was read");
  Require(ReadIconDragRecord(again) == info, "a written record reads back the same");
  return true;
}

}  // namespace

bool IconRecords(std::span<const uint8_t> data) {
  const bool positions = Positions(data);
  const bool on = ReadAutoArrangeValue(data.first(std::min(data.size(), kAutoArrangeBytes)));
  Require(on == (!data.empty() && data[0] == 'Y'), "auto arrange is on exactly for a leading upper-case Y");
  const bool drag = DragRecord(data);
  return positions || on || drag;
}

}  // namespace fuzz
