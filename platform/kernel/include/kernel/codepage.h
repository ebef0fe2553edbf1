// Code pages: 437 and 850 (single byte), 932 (double byte, lead bytes 0x81 to 0x9F and 0xE0 to
// 0xFC) and UTF-8 (number 1208). Text is bytes in the active code page; these functions step
// over its characters, upper-case them and convert them to Unicode for drawing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error_or.h"
#include "kernel/error.h"

namespace kernel {

inline constexpr uint16_t kCodePage437 = 437;
inline constexpr uint16_t kCodePage850 = 850;
inline constexpr uint16_t kCodePage932 = 932;
inline constexpr uint16_t kCodePageUtf8 = 1208;

bool IsSupportedCodePage(uint16_t codePage);

// The active code page: the settings' choice, else the locale's (LC_ALL, LC_CTYPE, LANG), else 850.
uint16_t QueryCodePage();
// InvalidParameter for a code page that is not supported.
ErrorOr<void> SetCodePage(uint16_t codePage);

// Lead-byte ranges as up to two (first, last) pairs ended by a 0, 0 pair; all zero for single-byte
// code pages and for UTF-8, where no byte below 0x80 is ever part of a longer character.
// Code page 0 is the active one.
using DbcsRanges = std::array<uint8_t, 6>;
ErrorOr<DbcsRanges> QueryDbcsRanges(uint16_t codePage);

// Length in bytes of the character that begins `text` (0 for empty text). A lead byte at the end,
// or a broken UTF-8 sequence, counts as one byte. Code page 0 is the active one.
size_t CharLength(std::string_view text, uint16_t codePage = 0);

// Upper-cases the text in place, character by character, without changing its length: letters
// become their capital form when the code page has one of the same length.
void UpperCase(std::span<char> text, uint16_t codePage = 0);
std::string UpperCased(std::string_view text, uint16_t codePage = 0);

// The text as Unicode characters; bytes that form no character become U+FFFD.
std::u32string ToUnicode(std::string_view text, uint16_t codePage = 0);
// The first character of a non-empty text as ToUnicode gives it, and its length in bytes (as
// CharLength), without building a string: text measuring decodes every character it meets.
char32_t FirstToUnicode(std::string_view text, uint16_t codePage, size_t& length);

// The bytes of one Unicode character in the code page; empty when the code page has no such
// character (never a look-alike or a replacement). Code page 0 is the active one.
std::string FromUnicode(char32_t c, uint16_t codePage = 0);

// ---- Country information.

struct CountryInfo {
  uint16_t country = 1;     // international dialling code: 1 USA, 44 UK, 49 Germany, 81 Japan ...
  uint16_t codePage = 850;
  uint16_t dateFormat = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char thousandsSeparator = ',';
  char decimalSeparator = '.';
  char dateSeparator = '/';
  char timeSeparator = ':';
  uint8_t timeFormat = 0;   // 0: 12-hour clock, 1: 24-hour clock
};

// Country 0 is the system's (from the locale). InvalidParameter for a country not known here.
ErrorOr<CountryInfo> QueryCountryInfo(uint16_t country);

}  // namespace kernel
