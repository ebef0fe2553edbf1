// Small helpers the dialogs share: reading an entry field into a bounded area and putting texts
// into the slots of a DetailsBuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launch/details_buffer.h"
#include "vantry/vantry.h"

namespace pallaster {

// Reads a control's text, at most maxBytes bytes, into out (which holds maxBytes + 1).
void ReadField(vantry::Hwnd dlg, uint16_t id, char* out, size_t maxBytes);

// Puts a text into a field's own slot of the buffer and points the field at it.
void SetSlotText(DetailsBuffer& buffer, DetailsField field, std::string_view text);
// The slot of a field; nullptr for a field without one of its own.
char* SlotOf(DetailsBuffer& buffer, DetailsField field);

// The record's initial-position flags word.
uint16_t PositionFlags(const DetailsBuffer& buffer);
void SetPositionFlags(DetailsBuffer& buffer, uint16_t flags);

}  // namespace pallaster
