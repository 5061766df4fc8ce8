#include "console/screen.h"

#include <cstring>

namespace console {

namespace {

int clampSide(int n) { return n < 1 ? 1 : n > kMaxScreenSide ? kMaxScreenSide : n; }

// The store row that holds kept row k (history first, then the screen).
Cell* storeRow(const Screen& s, int k) {
  int slot = s.firstRow + k - 1;
  if (slot >= s.store.rows) slot -= s.store.rows;
  return s.store.cells + static_cast<size_t>(slot) * static_cast<size_t>(s.store.stride);
}

Cell* rowOf(Screen& s, int y) { return storeRow(s, s.historyRows + y); }

void noteUsedRows(Screen& s) {
  int used = s.firstRow > 0 ? s.store.rows : s.historyRows + s.rows;
  if (used > s.store.rows) used = s.store.rows;
  if (used > s.usedStoreRows) s.usedStoreRows = used;
}

void noteDrawnRow(Screen& s, int y) {
  if (y > s.lowestDrawnRow) s.lowestDrawnRow = y;
}

void fillRow(Cell* row, int stride, Cell with) {
  for (int x = 1; x < stride; ++x) row[x] = with;
}

// Every row of the screen blank in the current attribute, as written.
void blankRows(Screen& s) {
  Cell blank{' ', s.attribute, true};
  s.clearedCell = blank;
  Cell* first = rowOf(s, 1);
  fillRow(first, s.store.stride, blank);
  for (int y = 2; y <= s.rows; ++y) std::memcpy(rowOf(s, y), first, sizeof(Cell) * static_cast<size_t>(s.store.stride));
  s.cursorColumn = 1;
  s.cursorRow = 1;
}

// A canvas takes rows down to y, up to its limit: new rows look like the
// rest of a cleared screen, as the blank of the last clear.
bool reachRow(Screen& s, int y) {
  if (y <= s.rows) return true;
  if (y > rowLimit(s)) return false;
  Cell blank = s.clearedCell;
  int from = s.rows + 1;
  s.rows = y;
  noteUsedRows(s);
  if (blank.written)
    for (int row = from; row <= y; ++row) fillRow(rowOf(s, row), s.store.stride, blank);
  return true;
}

// The next row in the same column, scrolling at the last row.
void lineFeed(Screen& s) {
  if (s.cursorRow < s.rows) ++s.cursorRow;
  else scrollUp(s);
}

}  // namespace

void resetScreen(Screen& s, ScreenStore store, int columns, int rows, ScreenShape shape) {
  // What this screen used of the store before goes back to zero bytes;
  // a store it never had is zero already.
  if (s.store.cells == store.cells)
    std::memset(store.cells, 0, sizeof(Cell) * static_cast<size_t>(s.usedStoreRows) * static_cast<size_t>(s.store.stride));
  s = Screen{};
  s.store = store;
  s.shape = shape;
  int widest = store.stride - 1;
  s.columns = columns < 1 ? 1 : columns > widest ? widest : columns;
  s.rows = shape == ScreenShape::kCanvas ? 1 : rows < 1 ? 1 : rows > store.rows ? store.rows : rows;
  s.cursorColumn = s.cursorRow = 1;
  noteUsedRows(s);
}

void resetScreen(Screen& s, int columns, int rows) {
  resetScreen(s, s.store, columns, rows, s.shape);
}

void resizeScreen(Screen& s, int columns, int rows) {
  s.columns = clampSide(columns);
  s.rows = clampSide(rows);
  if (s.columns > s.store.stride - 1) s.columns = s.store.stride - 1;
  if (s.historyRows + s.rows > s.store.rows) s.rows = s.store.rows - s.historyRows;
  noteUsedRows(s);
}

const Cell* keptRow(const Screen& s, int k) { return storeRow(s, k); }

void moveCursor(Screen& s, int x, int y) {
  if (x < 1 || y < 1 || x > s.columns || !reachRow(s, y)) return;
  s.cursorColumn = x;
  s.cursorRow = y;
}

void putCell(Screen& s, int x, int y, uint8_t character, uint8_t attribute) {
  if (x < 1 || y < 1 || x >= s.store.stride || y > s.store.rows - s.historyRows) return;
  rowOf(s, y)[x] = Cell{character, attribute, true};
  noteDrawnRow(s, y);
}

void setForeground(Screen& s, uint8_t colour) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x70) | (colour & 0x0F));
}

void setBackground(Screen& s, uint8_t colour) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x8F) | ((colour & 7) << 4));
}

void clearScreen(Screen& s) {
  blankRows(s);
  s.lowestDrawnRow = s.rows;
}

void blankScreen(Screen& s) {
  blankRows(s);
  s.lowestDrawnRow = 0;
}

void clearToLineEnd(Screen& s) {
  int y = s.cursorRow;
  if (y < 1 || y > s.store.rows - s.historyRows) return;
  noteDrawnRow(s, y);
  Cell* row = rowOf(s, y);
  for (int x = s.cursorColumn; x < s.store.stride; ++x) row[x] = Cell{' ', s.attribute, true};
}

void clearCells(Screen& s, int y, int from, int to) {
  if (y < 1 || y > s.rows) return;
  if (from < 1) from = 1;
  if (to > s.columns) to = s.columns;
  if (from > to) return;
  noteDrawnRow(s, y);
  Cell* row = rowOf(s, y);
  for (int x = from; x <= to; ++x) row[x] = Cell{' ', s.attribute, true};
}

void clearRows(Screen& s, int from, int to) {
  if (from < 1) from = 1;
  if (to > s.rows) to = s.rows;
  for (int y = from; y <= to; ++y) clearCells(s, y, 1, s.columns);
}

void shiftCells(Screen& s, int y, int x, int n) {
  if (y < 1 || y > s.rows || x < 1 || x > s.columns || n == 0) return;
  noteDrawnRow(s, y);
  Cell* row = rowOf(s, y);
  int width = s.columns - x + 1;
  int by = n > 0 ? n : -n;
  if (by > width) by = width;
  Cell blank{' ', s.attribute, true};
  if (n > 0) {
    std::memmove(row + x + by, row + x, sizeof(Cell) * static_cast<size_t>(width - by));
    for (int i = 0; i < by; ++i) row[x + i] = blank;
  } else {
    std::memmove(row + x, row + x + by, sizeof(Cell) * static_cast<size_t>(width - by));
    for (int i = 0; i < by; ++i) row[s.columns - i] = blank;
  }
}

void keepCursorOnScreen(Screen& s) {
  if (s.cursorColumn > s.columns) s.cursorColumn = s.columns;
  if (s.cursorRow > s.rows) s.cursorRow = s.rows;
  if (s.cursorColumn < 1) s.cursorColumn = 1;
  if (s.cursorRow < 1) s.cursorRow = 1;
}

void scrollUp(Screen& s) {
  if (s.shape == ScreenShape::kWithHistory && s.historyRows + s.rows < s.store.rows) {
    ++s.historyRows;
  } else {
    // The oldest row kept leaves the store.
    std::memset(storeRow(s, 1), 0, sizeof(Cell) * static_cast<size_t>(s.store.stride));
    if (++s.firstRow == s.store.rows) s.firstRow = 0;
    if (s.shape != ScreenShape::kFixed) ++s.droppedRows;
  }
  Cell* last = rowOf(s, s.rows);
  fillRow(last, s.store.stride, Cell{' ', s.attribute, true});
  noteUsedRows(s);
  ++s.scrolls;
  if (s.lowestDrawnRow > 0) --s.lowestDrawnRow;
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
  putCell(s, s.cursorColumn, s.cursorRow, c, s.attribute);
  if (++s.cursorColumn > n) {
    s.cursorColumn = 1;
    lineFeed(s);
  }
}

}  // namespace console
