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

// One UTF-8 character at b, of the length bytes there: kCharacter with its
// code point and *used its bytes; kInvalid with *used the bytes to pass
// over (a stray continuation or lead byte, or a sequence cut by a byte
// that does not continue it); kShort when the bytes end inside it.
enum class Utf8 { kCharacter, kInvalid, kShort };
Utf8 decodeUtf8(const uint8_t* b, size_t length, uint32_t* codePoint, size_t* used);

}  // namespace console
