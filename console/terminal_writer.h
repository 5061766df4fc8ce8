// Turns the screen model into the escape stream that brings a terminal up
// to date: only cells that changed, one SGR per change of attribute, the
// cursor last. Pure: the bytes go to a buffer that the caller writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/screen.h"

namespace console {

constexpr size_t kTerminalBuffer = 2 * 1024 * 1024;

struct OutputBuffer {
  size_t length;
  uint8_t data[kTerminalBuffer];
};

void appendOutput(OutputBuffer& out, const void* bytes, size_t count);

// What the terminal shows, as far as this program knows.
struct TerminalShadow {
  int columns, rows;
  bool cellKnown[kMaxScreenSide + 1][kMaxScreenSide + 1];
  Cell cell[kMaxScreenSide + 1][kMaxScreenSide + 1];
  bool attributeKnown;
  uint8_t attribute;
  bool cursorKnown;  // the terminal's cursor is at cursorColumn, cursorRow
  int cursorColumn, cursorRow;
  uint32_t scrollsShown;  // of the screen's scrolls, those the terminal has made too
};

// Forget everything: the next update sends every written cell.
void forgetShadow(TerminalShadow& shadow);

// Whether a terminal is to get its glyphs in UTF-8: unless the locale's
// character set (of LC_ALL, LC_CTYPE or LANG, the first that is set) is
// CP437 itself, whose bytes are the screen's glyphs. An empty or POSIX
// locale says nothing of the terminal, and today's terminals take UTF-8.
bool terminalTakesUtf8();

// A cell's glyph as a terminal gets it: UTF-8, or else the CP437 byte,
// with control bytes (C0, DEL and C1, which a terminal would act on) as
// blanks. Returns the length (1 to 3).
size_t terminalGlyph(uint8_t c, bool utf8, uint8_t* out);

// The SGR sequence for an attribute: PC colours as ANSI colours, bright as
// bold, blink as 5.
size_t formatAttribute(uint8_t attribute, char* out);

// Appends the bytes that make the terminal (columns x rows) show screen,
// its scrolls first. With utf8 off, glyphs go out as their CP437 bytes.
void renderUpdate(const Screen& screen, int columns, int rows, bool utf8, TerminalShadow& shadow, OutputBuffer& out);

}  // namespace console
