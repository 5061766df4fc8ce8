// The screen model: cells that each hold a CP437 character and an
// attribute, the cursor, the current attribute and the size. Only the
// operations below change a Screen; its owner (setup's console, or
// bulletin-render) hands it by reference to the renderer that draws on it
// and to what shows it.
#pragma once

#include <cstdint>

namespace console {

constexpr int kMaxScreenSide = 255;

struct Cell {
  uint8_t character;
  uint8_t attribute;
  bool written;  // false for a cell the program never wrote: the terminal's own
};

struct Screen {
  Cell cell[kMaxScreenSide + 1][kMaxScreenSide + 1];  // [row][column], both from 1
  int columns, rows;  // read at every use; changed by resizeScreen alone
  int cursorColumn, cursorRow;
  uint8_t attribute;
  uint32_t scrolls;    // rows scrolled up since the screen was reset; a terminal follows the count
  int lowestDrawnRow;  // the lowest row a character or a line clear went to since the last clearScreen
};

// Blank and unwritten, the cursor at 1,1, attribute 0, of that size.
void resetScreen(Screen& s, int columns, int rows);

// A new size (the terminal was resized), each side from 1 to 255; the
// cells stay, the cursor is kept on the screen.
void resizeScreen(Screen& s, int columns, int rows);

// Does nothing unless 1 <= x <= columns and 1 <= y <= rows.
void moveCursor(Screen& s, int x, int y);
void putCell(Screen& s, int x, int y, uint8_t character, uint8_t attribute);
inline void setAttribute(Screen& s, uint8_t a) { s.attribute = a; }
void setForeground(Screen& s, uint8_t colour);
void setBackground(Screen& s, uint8_t colour);
void clearScreen(Screen& s);
void clearToLineEnd(Screen& s);
void keepCursorOnScreen(Screen& s);

// One byte of text at the cursor: CR and LF move, BS steps back, anything
// else is stored; wraps after the last column and scrolls at the last row.
// (BEL is the console's: it never reaches the screen.)
void outputText(Screen& s, uint8_t c);

}  // namespace console
