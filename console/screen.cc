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

bool lazyClears(const Screen& s) { return s.shape == ScreenShape::kCanvas; }

uint16_t stampOf(const Cell* row) { return static_cast<uint16_t>(row[0].character | (row[0].attribute << 8)); }

void setStamp(Cell* row, uint16_t generation) {
  row[0].character = static_cast<uint8_t>(generation & 0xFF);
  row[0].attribute = static_cast<uint8_t>(generation >> 8);
}

// A row as it stands: one that the last clear has not reached yet gets it now.
Cell* liveRow(Screen& s, int y) {
  Cell* row = rowOf(s, y);
  if (lazyClears(s) && stampOf(row) != s.clearGeneration) {
    fillRow(row, s.store.stride, s.clearedCell);
    setStamp(row, s.clearGeneration);
  }
  return row;
}

// The next generation: every row then holds clearedCell until it is used.
// Before the stamps run out, every row is made and stamped 0 again.
void nextGeneration(Screen& s, Cell cleared) {
  if (s.clearGeneration == 0xFFFE) {
    for (int k = 1; k <= s.rows; ++k) setStamp(liveRow(s, k), 0);
    for (int k = s.rows + 1; k <= s.store.rows; ++k) setStamp(storeRow(s, k), 0xFFFF);
    s.clearGeneration = 0;
  }
  ++s.clearGeneration;
  s.clearedCell = cleared;
}

// Up n rows: the top ones are dropped and counted, the rows that come in
// from below hold what the last clear left.
void slideCanvas(Screen& s, int n) {
  s.rows = s.store.rows;
  noteUsedRows(s);
  if (n >= s.rows) {
    nextGeneration(s, s.clearedCell);
  } else {
    for (int i = 0; i < n; ++i) {
      setStamp(storeRow(s, 1), static_cast<uint16_t>(s.clearGeneration - 1));
      if (++s.firstRow == s.store.rows) s.firstRow = 0;
    }
  }
  s.droppedRows += n;
  s.scrolls += static_cast<uint32_t>(n);
  s.cursorRow -= n;
  s.lowestDrawnRow = s.lowestDrawnRow > n ? s.lowestDrawnRow - n : 0;
}

// The row where something is drawn at y: a canvas grows to take it, and
// slides when y is past its store's last row. Returns the row, 0 for none.
int drawingRow(Screen& s, int y) {
  if (y < 1) return 0;
  if (s.shape != ScreenShape::kCanvas) return y <= s.rows ? y : 0;
  if (y > s.store.rows) {
    slideCanvas(s, y - s.store.rows);
    y = s.store.rows;
  }
  if (y > s.rows) {
    s.rows = y;
    noteUsedRows(s);
  }
  return y;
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
  if (x < 1 || y < 1 || x > s.columns || y > rowLimit(s)) return;
  s.cursorColumn = x;
  s.cursorRow = y;
}

void putCell(Screen& s, int x, int y, uint8_t character, uint8_t attribute) {
  if (x < 1 || x >= s.store.stride) return;
  y = drawingRow(s, y);
  if (y == 0 || y > s.store.rows - s.historyRows) return;
  liveRow(s, y)[x] = Cell{character, attribute, true};
  noteDrawnRow(s, y);
}

void settleScreen(Screen& s) {
  if (!lazyClears(s)) return;
  for (int y = 1; y <= s.rows; ++y) liveRow(s, y);
}

void setForeground(Screen& s, uint8_t colour) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x70) | (colour & 0x0F));
}

void setBackground(Screen& s, uint8_t colour) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x8F) | ((colour & 7) << 4));
}

void clearScreen(Screen& s) {
  if (lazyClears(s)) {
    // Each row takes the blank as it is next used, or when the screen is settled.
    nextGeneration(s, Cell{' ', s.attribute, true});
    s.cursorColumn = s.cursorRow = 1;
  } else {
    blankRows(s);
  }
  s.lowestDrawnRow = s.rows;
}

void blankScreen(Screen& s) {
  if (lazyClears(s)) {
    nextGeneration(s, Cell{' ', s.attribute, true});
    s.cursorColumn = s.cursorRow = 1;
  } else {
    blankRows(s);
  }
  s.lowestDrawnRow = 0;
}

void clearToLineEnd(Screen& s) {
  int y = s.shape == ScreenShape::kCanvas ? drawingRow(s, s.cursorRow) : s.cursorRow;
  if (y < 1 || y > s.store.rows - s.historyRows) return;
  noteDrawnRow(s, y);
  Cell* row = liveRow(s, y);
  for (int x = s.cursorColumn; x < s.store.stride; ++x) row[x] = Cell{' ', s.attribute, true};
}

void clearCells(Screen& s, int y, int from, int to) {
  if (from < 1) from = 1;
  if (to > s.columns) to = s.columns;
  if (from > to) return;
  y = drawingRow(s, y);
  if (y == 0) return;
  noteDrawnRow(s, y);
  Cell* row = liveRow(s, y);
  for (int x = from; x <= to; ++x) row[x] = Cell{' ', s.attribute, true};
}

void clearRows(Screen& s, int from, int to) {
  if (from < 1) from = 1;
  if (to > s.rows) to = s.rows;
  for (int y = from; y <= to; ++y) clearCells(s, y, 1, s.columns);
}

void shiftCells(Screen& s, int y, int x, int n) {
  if (x < 1 || x > s.columns || n == 0) return;
  y = drawingRow(s, y);
  if (y == 0) return;
  noteDrawnRow(s, y);
  Cell* row = liveRow(s, y);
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

void moveRows(Screen& s, int top, int bottom, int n) {
  if (top < 1 || bottom < top || n == 0) return;
  // A canvas grows to take the range (and slides it along if it must).
  int grown = drawingRow(s, bottom);
  if (grown == 0) return;
  top -= bottom - grown;
  bottom = grown;
  if (top < 1) top = 1;
  int span = bottom - top + 1;
  int by = n > 0 ? n : -n;
  if (by > span) by = span;
  // Each row as it stands, its stamp current, so that a copy is its cells.
  for (int y = top; y <= bottom; ++y) liveRow(s, y);
  size_t rowBytes = sizeof(Cell) * static_cast<size_t>(s.store.stride);
  if (n > 0) {
    for (int y = bottom; y >= top + by; --y) std::memcpy(rowOf(s, y), rowOf(s, y - by), rowBytes);
  } else {
    for (int y = top; y <= bottom - by; ++y) std::memcpy(rowOf(s, y), rowOf(s, y + by), rowBytes);
  }
  int first = n > 0 ? top : bottom - by + 1;
  for (int y = first; y < first + by; ++y) fillRow(rowOf(s, y), s.store.stride, Cell{' ', s.attribute, true});
  noteDrawnRow(s, bottom);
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
