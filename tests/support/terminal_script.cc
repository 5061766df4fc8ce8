#include "tests/support/terminal_script.h"

#include "common/failure.h"

#include <cstring>

#include "console/text_screen.h"

namespace console {

ScriptedTerminal& scriptedTerminal() {
  static ScriptedTerminal terminal;
  return terminal;
}

Console& testConsole() {
  static Console console;
  return console;
}

void resetScriptedConsole(int columns, int rows) {
  static Cell cells[kConsoleStoreSide * kConsoleStoreSide];
  scriptedTerminal() = ScriptedTerminal{};
  scriptedTerminal().columns = columns;
  scriptedTerminal().rows = rows;
  resetConsole(testConsole(), ScreenStore{cells, kConsoleStoreSide, kConsoleStoreSide}, scriptedTerminalCallbacks());
  resetScreen(consoleScreen(), columns, rows);
}

Renderer& testRenderer() {
  static Renderer renderer;
  return renderer;
}

void resetDrawing() { resetDrawing(testRenderer(), consoleScreen(), consoleCallbacks(testConsole())); }

void drawBytes(const uint8_t* bytes, int32_t size, bool hostCodes) {
  drawBytes(testRenderer(), bytes, size, DrawOptions{hostCodes, false, false});
}

void scriptKeys(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == 0 && i + 1 < text.size()) scriptedTerminal().keys.push_back(KeyEvent{0, static_cast<uint8_t>(text[++i])});
    else scriptedTerminal().keys.push_back(KeyEvent{c, 0});
  }
}

std::string rowText(int row, int width) {
  if (width < 0) width = scriptedTerminal().columns;
  std::string s;
  for (int x = 1; x <= width; ++x) s += static_cast<char>(cellAt(consoleScreen(), x, row).character);
  return s;
}

namespace {

void scriptedStart(void*, int* column, int* row) { *column = *row = 1; }

void scriptedSize(void*, int* columns, int* rows) {
  ScriptedTerminal& t = scriptedTerminal();
  t.sizeChanged = false;
  *columns = t.columns;
  *rows = t.rows;
}

// At the flush the test chose, the terminal takes its new size, and says
// so at the next read of a key, as a resize does.
void scriptedFlush(void*, const Screen&) {
  ScriptedTerminal& t = scriptedTerminal();
  if (++t.flushes == t.resizeAtFlush) {
    t.columns = t.resizeColumns;
    t.rows = t.resizeRows;
    t.sizeChanged = true;
  }
}

KeyWait scriptedReadKey(void*, KeyEvent* key) {
  ScriptedTerminal& t = scriptedTerminal();
  if (t.breakPending) return KeyWait::kBreak;
  if (t.sizeChanged) return KeyWait::kRedraw;
  if (t.nextKey >= t.keys.size()) return KeyWait::kEnd;
  *key = t.keys[t.nextKey++];
  return KeyWait::kKey;
}

bool scriptedBreakPending(void*) { return scriptedTerminal().breakPending; }
void scriptedBell(void*) { ++scriptedTerminal().bells; }
void scriptedTone(void*, int, int) { ++scriptedTerminal().tones; }

}  // namespace

TerminalCallbacks scriptedTerminalCallbacks() {
  return TerminalCallbacks{nullptr,       scriptedStart, scriptedSize, scriptedFlush, scriptedReadKey,
                           scriptedBreakPending, scriptedBell, scriptedTone};
}

}  // namespace console
