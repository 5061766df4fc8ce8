// The console of setup: a screen of cells (CP437 character and attribute),
// the cursor and the current attribute, with the operations that the
// renderer and the editor use. The terminal piece (terminal.h) mirrors it.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/pstring.h"

constexpr int kMaxScreenSide = 255;
constexpr int kMaxLineLength = 126;

struct Cell {
  uint8_t character;
  uint8_t attribute;
  bool written;  // false for a cell the program never wrote: the terminal's own
};

struct Screen {
  Cell cell[kMaxScreenSide + 1][kMaxScreenSide + 1];  // [row][column], both from 1
  int cursorColumn, cursorRow;
  uint8_t attribute;
  int pendingScrolls;  // lines scrolled since the terminal was last brought up to date
  int lowestDrawnRow;  // the lowest row a character or a line clear went to since the last clearScreen
};

// Changed only by the operations below (text_screen.cc); the terminal
// pieces get it passed to read.
extern Screen screen;

// Starts the terminal and puts the cursor where the terminal has it.
void startConsole();

int columns();
int rows();
inline int cursorColumn() { return screen.cursorColumn; }
inline uint8_t attribute() { return screen.attribute; }
inline void setAttribute(uint8_t a) { screen.attribute = a; }
inline int cursorRow() { return screen.cursorRow; }

// Does nothing unless 1 <= x <= columns and 1 <= y <= rows.
void moveCursor(int x, int y);
void putCell(int x, int y, uint8_t character, uint8_t attribute);
void setForeground(uint8_t colour);
void setBackground(uint8_t colour);
void clearScreen();
void clearToLineEnd();
void tone(int frequency, int milliseconds);

// Text at the cursor: CR, LF, BS and BEL act, everything else is stored;
// wraps after the last column and scrolls at the last row.
void writeText(std::string_view text);
void writeText(TextView text);

// One key without echo; a key without a character code gives 0 and then
// its scan code.
uint8_t readKey();

// One line with echo: at most 126 characters of code 32 and above;
// Backspace, Esc and Enter edit and end it.
PString readLine();

// Ends the program as a break does: "^C", a line end, exit status 255.
[[noreturn]] void breakProgram();
