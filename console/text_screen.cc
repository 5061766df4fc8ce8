#include "console/text_screen.h"

#include <cstring>

#include "common/failure.h"
#include "console/terminal.h"

Screen screen;

namespace {

int pendingScan = -1;  // the scan code that the next readKey returns

void noteDrawnRow(int y) {
  if (y > screen.lowestDrawnRow) screen.lowestDrawnRow = y;
}

void checkBreak() {
  if (terminalBreakPending()) breakProgram();
}

void scrollUp() {
  int n = rows();
  std::memmove(&screen.cell[1], &screen.cell[2], sizeof screen.cell[0] * static_cast<size_t>(n - 1));
  for (int x = 1; x <= kMaxScreenSide; ++x) screen.cell[n][x] = Cell{' ', screen.attribute, true};
  ++screen.pendingScrolls;
}

// The next row in the same column, scrolling at the last row.
void lineFeed() {
  if (screen.cursorRow < rows()) ++screen.cursorRow;
  else scrollUp();
}

void outputByte(uint8_t c) {
  switch (c) {
    case '\r': screen.cursorColumn = 1; return;
    case '\n': lineFeed(); return;
    case '\b':
      if (screen.cursorColumn > 1) --screen.cursorColumn;
      return;
    case '\a': terminalBell(); return;
  }
  int n = columns();
  if (screen.cursorColumn > n) {  // the terminal got narrower
    screen.cursorColumn = 1;
    lineFeed();
  }
  screen.cell[screen.cursorRow][screen.cursorColumn] = Cell{c, screen.attribute, true};
  noteDrawnRow(screen.cursorRow);
  if (++screen.cursorColumn > n) {
    screen.cursorColumn = 1;
    lineFeed();
  }
}

void outputBytes(const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) outputByte(bytes[i]);
}

void keepCursorOnScreen() {
  if (screen.cursorColumn > columns()) screen.cursorColumn = columns();
  if (screen.cursorRow > rows()) screen.cursorRow = rows();
  if (screen.cursorColumn < 1) screen.cursorColumn = 1;
  if (screen.cursorRow < 1) screen.cursorRow = 1;
}

KeyEvent waitForKey() {
  KeyEvent key{};
  for (;;) {
    terminalFlush(screen);
    KeyWait wait = terminalReadKey(&key);
    if (wait == KeyWait::kKey) return key;
    if (wait != KeyWait::kRedraw) break;
  }
  // No more keys will come (the break, or the end of a script): as a break.
  breakProgram();
}

// Before the terminal is given back: what the program wrote last is shown.
// Not from a signal handler, which may have interrupted a flush.
void flushBeforeRestore(bool inSignal) {
  if (!inSignal) terminalFlush(screen);
}

}  // namespace

void startConsole() {
  int column, row;
  terminalStart(&column, &row);
  screen.cursorColumn = column;
  screen.cursorRow = row;
  addStopHook(flushBeforeRestore);  // runs before the terminal's own hook
}

int columns() {
  int c, r;
  terminalSize(&c, &r);
  return c;
}

int rows() {
  int c, r;
  terminalSize(&c, &r);
  return r;
}

void moveCursor(int x, int y) {
  if (x < 1 || y < 1 || x > columns() || y > rows()) return;
  screen.cursorColumn = x;
  screen.cursorRow = y;
}

void putCell(int x, int y, uint8_t character, uint8_t attribute) {
  if (x < 1 || y < 1 || x > kMaxScreenSide || y > kMaxScreenSide) return;
  screen.cell[y][x] = Cell{character, attribute, true};
  noteDrawnRow(y);
}

void setForeground(uint8_t colour) {
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x70) | (colour & 0x0F));
}

void setBackground(uint8_t colour) {
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x8F) | ((colour & 7) << 4));
}

void clearScreen() {
  Cell* first = screen.cell[1];
  for (int x = 1; x <= kMaxScreenSide; ++x) first[x] = Cell{' ', screen.attribute, true};
  for (int y = 2; y <= kMaxScreenSide; ++y) std::memcpy(screen.cell[y], first, sizeof screen.cell[0]);
  screen.cursorColumn = 1;
  screen.cursorRow = 1;
  screen.lowestDrawnRow = 0;
}

void clearToLineEnd() {
  int y = screen.cursorRow;
  noteDrawnRow(y);
  for (int x = screen.cursorColumn; x <= kMaxScreenSide; ++x) screen.cell[y][x] = Cell{' ', screen.attribute, true};
}

void tone(int frequency, int milliseconds) {
  terminalFlush(screen);
  terminalTone(frequency, milliseconds);
}

void writeText(TextView text) {
  checkBreak();
  keepCursorOnScreen();
  outputBytes(text.chars, text.length);
}

// The program's own texts, all far shorter than 255 characters.
void writeText(std::string_view text) {
  writeText(TextView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())});
}

uint8_t readKey() {
  checkBreak();
  if (pendingScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(pendingScan);
    pendingScan = -1;
    return scan;
  }
  KeyEvent key = waitForKey();
  if (key.code == 0) pendingScan = key.scan;
  return key.code;
}

PString readLine() {
  checkBreak();
  keepCursorOnScreen();
  PString line{};
  pendingScan = -1;
  for (;;) {
    KeyEvent key = waitForKey();
    uint8_t c = key.code;
    if (c == 0) continue;  // function, cursor and Alt keys
    if (c == 13) {
      outputBytes(reinterpret_cast<const uint8_t*>("\r\n"), 2);
      return line;
    }
    if (c == 8 || c == 27) {
      int count = c == 8 ? (line.length > 0 ? 1 : 0) : line.length;
      for (int i = 0; i < count; ++i) outputBytes(reinterpret_cast<const uint8_t*>("\b \b"), 3);
      line.length = static_cast<uint8_t>(line.length - count);
      continue;
    }
    if (c < 32 || line.length >= kMaxLineLength) continue;
    appendChar(line, c);
    outputByte(c);
  }
}

void breakProgram() {
  keepCursorOnScreen();
  outputBytes(reinterpret_cast<const uint8_t*>("^C\r\n"), 4);
  terminalFlush(screen);
  quietStop(255);
}
