/*
 * Stands in for a terminal with a ScriptedTerminal in memory: the callbacks find it through their
 * user pointer, answer from its size, keys and break flag, and count flushes, bells and tones. A
 * test resets the console first, then sets fields or calls scriptKeys, since the reset discards
 * any earlier script. The renderer is not part of that reset, so resetDrawing comes before
 * drawBytes.
 */
#include "tests/support/terminal_script.h"

#include "common/failure.h"

#include <cstring>

#include "console/text_screen.h"

namespace console {

ScriptedConsole& testScriptedConsole() {
  // Made once and kept: the cells are a large store.
  static ScriptedConsole* console = new ScriptedConsole{};
  return *console;
}

void resetScriptedConsole(ScriptedConsole& s, int columns, int rows) {
  s.terminal = ScriptedTerminal{};
  s.terminal.columns = columns;
  s.terminal.rows = rows;
  // The store and the callbacks point into s, so s must stay where it is while its console is in
  // use.
  resetConsole(s.console, ScreenStore{s.cells, kConsoleStoreSide, kConsoleStoreSide},
               scriptedTerminalCallbacks(s.terminal));
  resetScreen(s.console.screen, columns, rows);
}

void resetDrawing() { resetDrawing(testRenderer(), consoleScreen(), consoleCallbacks(testConsole())); }

void drawBytes(const uint8_t* bytes, int32_t size, bool hostCodes) {
  drawBytes(testRenderer(), bytes, size, DrawOptions{hostCodes, false, false});
}

void scriptKeys(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    // The zero byte and its successor are taken together: bytes 0, 72 give KeyEvent{0, 72}. A zero
    // at the very end becomes KeyEvent{0, 0}.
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

ScriptedTerminal& of(void* user) { return *static_cast<ScriptedTerminal*>(user); }

void scriptedStart(void* user, int* column, int* row) {
  *column = of(user).startColumn;
  *row = of(user).startRow;
}

void scriptedSize(void* user, int* columns, int* rows) {
  ScriptedTerminal& t = of(user);
  // Asking for the size acknowledges a resize; until then scriptedReadKey keeps answering kRedraw
  // and consumes no key.
  t.sizeChanged = false;
  *columns = t.columns;
  *rows = t.rows;
}

// At the flush the test chose, the terminal takes its new size, and says
// so at the next read of a key, as a resize does.
void scriptedFlush(void* user, const Screen&) {
  ScriptedTerminal& t = of(user);
  // The count rises before the comparison, so the first flush is 1 and a resizeAtFlush of 0 never
  // matches.
  if (++t.flushes == t.resizeAtFlush) {
    t.columns = t.resizeColumns;
    t.rows = t.resizeRows;
    t.sizeChanged = true;
  }
}

KeyWait scriptedReadKey(void* user, KeyEvent* key) {
  ScriptedTerminal& t = of(user);
  if (t.breakPending) return KeyWait::kBreak;
  if (t.sizeChanged) return KeyWait::kRedraw;
  if (t.nextKey >= t.keys.size()) return KeyWait::kEnd;
  *key = t.keys[t.nextKey++];
  return KeyWait::kKey;
}

bool scriptedBreakPending(void* user) { return of(user).breakPending; }
void scriptedBell(void* user) { ++of(user).bells; }
void scriptedTone(void* user, int frequency, int milliseconds) {
  ScriptedTerminal& t = of(user);
  ++t.tones;
  t.toneFrequency = frequency;
  t.toneMilliseconds = milliseconds;
}

}  // namespace

TerminalCallbacks scriptedTerminalCallbacks(ScriptedTerminal& t) {
  return TerminalCallbacks{&t,            scriptedStart, scriptedSize, scriptedFlush, scriptedReadKey,
                           scriptedBreakPending, scriptedBell, scriptedTone};
}

}  // namespace console
