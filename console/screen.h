// The screen model: cells that each hold a CP437 character and an
// attribute, the cursor, the current attribute and the size. Only the
// operations below change a Screen; its owner (setup's console, or
// bulletin-render) gives it the store its rows live in and hands it by
// reference to the renderer that draws on it and to what shows it.
//
// The store is a ring of rows: a scroll moves where row 1 starts instead
// of moving cells. Rows that scroll off the top stay as history while the
// store has room for them, if the owner asks for it; beyond that the
// oldest row kept is dropped and counted.
#pragma once

#include <cstdint>

namespace console {

constexpr int kMaxScreenSide = 255;

struct Cell {
  uint8_t character;
  uint8_t attribute;
  bool written;  // false for a cell the program never wrote: the terminal's own
};

// Whether two cells look the same on a terminal: every field of a cell
// counts, so a field added to Cell is compared too.
inline bool sameLook(const Cell& a, const Cell& b) {
  return a.character == b.character && a.attribute == b.attribute && a.written == b.written;
}

// What a cell that the program never wrote shows: the terminal's own blank,
// light grey on black.
inline constexpr Cell kUnwrittenCell{' ', 0x07, false};

// A cell as it is shown: the unwritten ones as kUnwrittenCell.
inline const Cell& shownCell(const Cell& c) { return c.written ? c : kUnwrittenCell; }

// Where a screen keeps its rows: rows rows of stride cells (column 0 of
// each unused), zero bytes (unwritten cells) until the screen uses them.
struct ScreenStore {
  Cell* cells;
  int stride;  // the widest screen + 1
  int rows;    // screen rows plus the history kept
};

// How a screen behaves beyond its last row.
enum class ScreenShape {
  kFixed,        // a terminal: columns x rows, scrolled-off rows are gone
  kWithHistory,  // a terminal whose scrolled-off rows stay, as far as the store holds them
  kCanvas,       // rows grow as far as the drawing reaches, up to the store's rows
};

struct Screen {
  ScreenStore store;
  int columns, rows;  // read at every use; changed by the operations below alone
  ScreenShape shape;
  int cursorColumn, cursorRow;
  uint8_t attribute;
  uint32_t scrolls;      // rows scrolled up since the screen was reset; a terminal follows the count
  int lowestDrawnRow;    // the lowest row a character or a clear went to since the last reset
  int firstRow;          // the store row of the oldest row kept: history first, then row 1
  int historyRows;       // rows kept above row 1
  int64_t droppedRows;   // rows lost off the top because the store was full (history or canvas)
  int usedStoreRows;     // store rows that may hold cells: what a reset blanks
  Cell clearedCell;      // what the last clear left, which a canvas's new rows hold too
  // A canvas's clears are made row by row as rows are next used: a row
  // whose stamp (in its unused column 0) is not this generation holds
  // clearedCell in every cell. settleScreen makes every row what it holds.
  uint16_t clearGeneration;
};

// How far below a canvas's top the cursor may go: a row past the store's
// last slides the canvas up when something is drawn there.
constexpr int kCanvasReach = 1 << 30;

// Blank and unwritten, the cursor at 1,1, attribute 0, of that size (a
// canvas starts one row tall), the rows kept in store.
void resetScreen(Screen& s, ScreenStore store, int columns, int rows, ScreenShape shape = ScreenShape::kFixed);
// The same in the store and shape that s has.
void resetScreen(Screen& s, int columns, int rows);

// The lowest row the cursor may reach: any row of a canvas (kCanvasReach),
// or a terminal's last row.
inline int rowLimit(const Screen& s) { return s.shape == ScreenShape::kCanvas ? kCanvasReach : s.rows; }

// Makes every kept row hold its cells, for those who read rows directly.
void settleScreen(Screen& s);

// A new size (the terminal was resized), each side from 1 to 255; the
// cells stay, the cursor is kept on the screen.
void resizeScreen(Screen& s, int columns, int rows);

// The cells of screen row y (1 to rows), from column 1 at [1]; history
// row k (1 to historyRows, oldest first) through keptRow(s, k), where the
// screen's rows follow as keptRow(s, historyRows + y).
const Cell* keptRow(const Screen& s, int k);
inline const Cell* screenRow(const Screen& s, int y) { return keptRow(s, s.historyRows + y); }
inline const Cell& cellAt(const Screen& s, int x, int y) { return screenRow(s, y)[x]; }

// Does nothing unless 1 <= x <= columns and 1 <= y <= rowLimit. A canvas
// grows only as something is drawn: down to a row in its store, or, past
// the store's last row, by sliding up, its top rows dropped and counted.
void moveCursor(Screen& s, int x, int y);
void putCell(Screen& s, int x, int y, uint8_t character, uint8_t attribute);
inline void setAttribute(Screen& s, uint8_t a) { s.attribute = a; }
void setForeground(Screen& s, uint8_t colour);
void setBackground(Screen& s, uint8_t colour);

// Blanks every row of the screen in the current attribute, the cursor to
// 1,1. A clear draws: the cleared rows count as drawn. blankScreen blanks
// as well without counting, before a drawing starts.
void clearScreen(Screen& s);
void blankScreen(Screen& s);
void clearToLineEnd(Screen& s);
// Blanks columns from to to of row y (clipped to the screen), or rows
// from to to, in the current attribute, as a clear draws.
void clearCells(Screen& s, int y, int from, int to);
void clearRows(Screen& s, int from, int to);
// Moves the cells of row y from column x on by n columns: right, with n
// blanks at x (n > 0), or left over -n cells, with blanks at the end.
void shiftCells(Screen& s, int y, int x, int n);
// Moves rows top to bottom of the screen by n rows: down (n > 0), the n
// rows from top on blank in the current attribute, or up (n < 0), the -n
// rows up to bottom blank; rows moved past the range are gone, and the
// rest of the screen is not touched. A canvas grows to take bottom. The
// rows count as drawn, as a clear's do.
void moveRows(Screen& s, int top, int bottom, int n);

void keepCursorOnScreen(Screen& s);

// Up one row: row 1 goes to the history or is gone, the new last row is
// blank in the current attribute (and not counted as drawn).
void scrollUp(Screen& s);

// One byte of text at the cursor: CR and LF move, BS steps back, anything
// else is stored; wraps after the last column and scrolls at the last row.
// (BEL is the console's: it never reaches the screen.)
void outputText(Screen& s, uint8_t c);

}  // namespace console
