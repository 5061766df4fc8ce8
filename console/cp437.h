// The PC character set: each CP437 byte's glyph in Unicode, and back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

extern const uint16_t kCp437ToUnicode[256];

// The CP437 byte for a Unicode character, or -1 when it has none.
int unicodeToCp437(uint32_t codePoint);

// Writes the UTF-8 form of a CP437 byte's glyph; returns its length (1 to 3).
size_t encodeGlyph(uint8_t character, uint8_t* out);

}  // namespace console
