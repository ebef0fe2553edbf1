/*
 * Carries text from dialog controls into bounded arrays and from there into the slots of a
 * DetailsBuffer. A field is turned into an offset and a size by two switches, which must agree on
 * the layout of the buffer.
 */
#include "dialogs/fields.h"

#include <string>

#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "text/dbcs.h"
#include "vantry/dialog.h"

namespace pallaster {

namespace {

size_t SlotBytes(DetailsField field) {
  switch (field) {
    case kFieldTitle: return kTitleSlotBytes;
    case kFieldEnvironment: return kEnvironmentSlotBytes;
    default: return kTextSlotBytes;
  }
}

size_t SlotOffset(DetailsField field) {
  switch (field) {
    case kFieldTitle: return kTitleSlot;
    case kFieldExecutable: return kExecutableSlot;
    case kFieldParameters: return kParametersSlot;
    case kFieldDirectory: return kDirectorySlot;
    case kFieldIcon: return kIconSlot;
    case kFieldEnvironment: return kEnvironmentSlot;
  }
  // SlotOf takes offset 0 to mean that the field has no slot, so no real slot may start at byte 0.
  return 0;
}

}  // namespace

void ReadField(vantry::Hwnd dlg, uint16_t id, char* out, size_t maxBytes) {
  // copyBounded is given the size of the whole area, terminator included: a limit of 60 passes 61.
  copyBounded(Starter().dbcs, out, maxBytes + 1, vantry::QueryDlgItemText(dlg, id));
}

char* SlotOf(DetailsBuffer& buffer, DetailsField field) {
  const size_t at = SlotOffset(field);
  return at ? reinterpret_cast<char*>(buffer.bytes + at) : nullptr;
}

void SetSlotText(DetailsBuffer& buffer, DetailsField field, std::string_view text) {
  char* slot = SlotOf(buffer, field);
  if (!slot) return;
  copyBounded(Starter().dbcs, slot, SlotBytes(field), text);
  // The reference is an offset from the start of the buffer, not an address.
  buffer.SetReference(field, static_cast<uint32_t>(SlotOffset(field)));
}

uint16_t PositionFlags(const DetailsBuffer& buffer) {
  return le::GetU16(std::span<const uint8_t>(buffer.bytes, kDetailsBufferBytes), programs::kDetailsPositionOffset);
}

void SetPositionFlags(DetailsBuffer& buffer, uint16_t flags) {
  le::PutU16(buffer.All(), programs::kDetailsPositionOffset, flags);
}

}  // namespace pallaster
