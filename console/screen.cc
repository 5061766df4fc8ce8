#include "console/screen.h"

#include <cstring>

namespace console {

namespace {

int clampSide(int n) { return n < 1 ? 1 : n > kMaxScreenSide ? kMaxScreenSide : n; }

void noteDrawnRow(Screen& s, int y) {
  if (y > s.lowestDrawnRow) s.lowestDrawnRow = y;
}

void scrollUp(Screen& s) {
  int n = s.rows;
  std::memmove(&s.cell[1], &s.cell[2], sizeof s.cell[0] * static_cast<size_t>(n - 1));
  for (int x = 1; x <= kMaxScreenSide; ++x) s.cell[n][x] = Cell{' ', s.attribute, true};
  ++s.scrolls;
}

// The next row in the same column, scrolling at the last row.
void lineFeed(Screen& s) {
  if (s.cursorRow < s.rows) ++s.cursorRow;
  else scrollUp(s);
}

}  // namespace

void resetScreen(Screen& s, int columns, int rows) {
  std::memset(&s, 0, sizeof s);
  s.columns = clampSide(columns);
  s.rows = clampSide(rows);
  s.cursorColumn = s.cursorRow = 1;
}

void resizeScreen(Screen& s, int columns, int rows) {
  s.columns = clampSide(columns);
  s.rows = clampSide(rows);
}

void moveCursor(Screen& s, int x, int y) {
  if (x < 1 || y < 1 || x > s.columns || y > s.rows) return;
  s.cursorColumn = x;
  s.cursorRow = y;
}

void putCell(Screen& s, int x, int y, uint8_t character, uint8_t attribute) {
  if (x < 1 || y < 1 || x > kMaxScreenSide || y > kMaxScreenSide) return;
  s.cell[y][x] = Cell{character, attribute, true};
  noteDrawnRow(s, y);
}

void setForeground(Screen& s, uint8_t colour) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x70) | (colour & 0x0F));
}

void setBackground(Screen& s, uint8_t colour) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x8F) | ((colour & 7) << 4));
}

void clearScreen(Screen& s) {
  Cell* first = s.cell[1];
  for (int x = 1; x <= kMaxScreenSide; ++x) first[x] = Cell{' ', s.attribute, true};
  for (int y = 2; y <= kMaxScreenSide; ++y) std::memcpy(s.cell[y], first, sizeof s.cell[0]);
  s.cursorColumn = 1;
  s.cursorRow = 1;
  s.lowestDrawnRow = 0;
}

void clearToLineEnd(Screen& s) {
  int y = s.cursorRow;
  noteDrawnRow(s, y);
  for (int x = s.cursorColumn; x <= kMaxScreenSide; ++x) s.cell[y][x] = Cell{' ', s.attribute, true};
}

void keepCursorOnScreen(Screen& s) {
  if (s.cursorColumn > s.columns) s.cursorColumn = s.columns;
  if (s.cursorRow > s.rows) s.cursorRow = s.rows;
  if (s.cursorColumn < 1) s.cursorColumn = 1;
  if (s.cursorRow < 1) s.cursorRow = 1;
}

void outputText(Screen& s, uint8_t c) {
  switch (c) {
    case '\r': s.cursorColumn = 1; return;
    case '\n': lineFeed(s); return;
    case '\b':
      if (s.cursorColumn > 1) --s.cursorColumn;
      return;
  }
  int n = s.columns;
  if (s.cursorColumn > n) {  // the screen got narrower
    s.cursorColumn = 1;
    lineFeed(s);
  }
  s.cell[s.cursorRow][s.cursorColumn] = Cell{c, s.attribute, true};
  noteDrawnRow(s, s.cursorRow);
  if (++s.cursorColumn > n) {
    s.cursorColumn = 1;
    lineFeed(s);
  }
}

}  // namespace console
