// What the two dialects of the renderer share inside the console: the
// bytes as they come, the parameters of a sequence and the drawing of one
// character. Not for the renderer's callers (ansi_renderer.h is theirs).
#pragma once

#include <cstdint>

#include "console/ansi_renderer.h"

namespace console::detail {

// The next byte, or -1 when the source has no more (or a 1Ah ends the text).
int nextByte(Renderer& r);

// Adds a digit to a parameter slot, its count bounded and its value at most.
void addDigit(ParamSlot& slot, uint8_t digit, int most);

// One character at the cursor; LF goes to the start of the next row.
void putChar(Renderer& r, uint8_t c);

// ESC[s and ESC[u, in both dialects (and a caller's ESC 7 and ESC 8):
// the cursor's place kept, and gone back to.
void saveCursor(Renderer& r);
void restoreCursor(Renderer& r);

// Down one row to column x, scrolling or growing as a line end does; at
// the end of the last row of a screen that does not scroll, nowhere.
void lineDown(Renderer& r, int x);

// A caller's terminal's handling of c, a byte that is no host code: a
// control it acts on or drops (ESC and its sequence, TAB, BS, CR, LF, BEL,
// NUL), or a character it draws.
void actAsCaller(Renderer& r, int c);

// A caller's terminal starts in light grey on black, wrapping.
void startCallerTerminal(Renderer& r);

}  // namespace console::detail
