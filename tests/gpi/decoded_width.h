// The width of a text as measuring always answered it: every character decoded and its glyph's
// advance added. Tests hold the measurer's quicker answers to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "gpi/font.h"
#include "gpi/text.h"

inline int32_t DecodedWidth(const gpi::Ps& ps, std::string_view text) {
  const gpi::Font& font = gpi::CurrentFont(ps);
  int32_t w = 0;
  for (size_t pos = 0; pos < text.size();) {
    const gpi::Decoded d = gpi::DecodeChar(text.substr(pos));
    w += font.GlyphFor(d.ch).advance;
    pos += d.length;
  }
  return w;
}
