// The glyphs of a picture: an 8x16 console font in the PSF format (1 or
// 2, gzip-compressed or not), each CP437 character found through the
// font's Unicode table. The font is read when a picture is made, never
// built in: the console's VGA font is GPL-2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render {

inline constexpr const char kConsoleFont[] = "/usr/share/consolefonts/default8x16.psf.gz";

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

struct PsfFont {
  uint8_t glyph[256][kGlyphHeight];  // by CP437 byte: a byte per pixel row, the leftmost pixel in bit 7
  bool present[256];                 // false: the font has no glyph for it, and it is drawn blank
};

// Reads the font at path (by the link rule of the programs). Returns 0,
// or an error number with the reason noted for the failure line.
int loadPsfFont(PsfFont& font, const char* path);

// Reads a font held in memory (the tests, the fuzz target): 0, or
// EINVAL with the reason noted.
int parsePsfFont(PsfFont& font, const uint8_t* bytes, size_t size, const char* name);

// One line on standard error naming the CP437 characters the font lacks.
void reportMissingGlyphs(const PsfFont& font, const char* path);

}  // namespace render
