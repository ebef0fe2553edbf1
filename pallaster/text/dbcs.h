// Text helpers: byte strings in the active code page, and the operations that must not split or
// misread a double-byte character (finding a character, cutting, comparing without case, blanks).
//
// Every string is NUL-terminated bytes. The DBCS-aware operations read the lead-byte ranges from a
// DbcsInfo and behave as the plain byte operation when it has none; in UTF-8 (code page 1208, no
// lead-byte ranges) they step over whole sequences of 1 to 4 bytes in the same way. docs/text.md
// gives the encoding rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pallaster {

struct DbcsInfo {
  uint16_t isDbcs = 0;    // non-zero when the code page has lead-byte ranges (the first pair)
  uint16_t country = 0;   // country code used for the query (0: the system's)
  uint16_t codePage = 0;
  uint8_t ranges[6] = {};  // up to two (first, last) pairs, ended by 0, 0
};

bool IsLeadByte(const DbcsInfo& info, uint8_t b);

// Fills info for a code page (0: the process's) and country. Falls back to the country's code page
// and then to 850; ranges stay empty when the system cannot give them.
void initDbcs(DbcsInfo& info, uint16_t codePage, uint16_t country);

namespace text {

void copy(char* dest, const char* src);
void append(char* dest, const char* src);
size_t length(const char* s);
// Difference of the first unequal bytes as unsigned values (a - b); 0 when equal.
int compareBytes(const char* a, const char* b);
void fill(void* dest, uint8_t value, size_t n);
void move(void* dest, const void* src, size_t n);

}  // namespace text

// Double-byte spaces become two single-byte spaces; 1 when s is non-empty and holds only spaces.
int isBlank(const DbcsInfo& info, char* s);
// Double-byte spaces become two single-byte spaces; then trailing and leading spaces go, in place.
void trim(const DbcsInfo& info, char* s);

// The first ch in s, stepping over double-byte characters whole; nullptr when none.
char* findChar(const DbcsInfo& info, char* s, char ch);
const char* findChar(const DbcsInfo& info, const char* s, char ch);
// Appends src behind dest, writing at most n bytes; a double-byte character that no longer fits
// whole is replaced by the terminator; when n runs out no terminator is added.
void appendBounded(const DbcsInfo& info, char* dest, const char* src, size_t n);
// Every bounded copy and cut goes through these two, so that none ends inside a character:
// the length of the longest start of text that fits in maxBytes and ends at a character boundary,
// and a copy of text into an area of `size` bytes, cut so, always terminated.
size_t cutAtChar(const DbcsInfo& info, std::string_view text, size_t maxBytes);
void copyBounded(const DbcsInfo& info, char* area, size_t size, std::string_view text);
// The last character that begins before end, walking from start.
const char* previousChar(const DbcsInfo& info, const char* start, const char* end);
// Folds only a-z; double-byte characters compare byte for byte. a - b of the first unequal bytes.
int compareNoCase(const DbcsInfo& info, const char* a, const char* b);
// Each double-byte space (0x81 0x40) becomes two single-byte spaces, in place.
void convertDbcsSpaces(const DbcsInfo& info, char* s);

// Makes the graphics layer draw text as the code page's characters, and the engine's input (keys,
// typed text) arrive as the code page's bytes.
void InstallTextCodec(uint16_t codePage);

}  // namespace pallaster
