/*
 * Defines the console's terminal functions directly over one static ScriptedTerminal, so a program
 * linked with them reads scripted keys and touches no real terminal. resetScriptedConsole clears
 * the script and the screen and installs the break callback, so it comes before scriptKeys.
 * resetDrawing then ties the shared renderer to that screen before drawBytes is used.
 */
#include "tests/terminal_script.h"

#include "common/failure.h"

#include <cstring>

#include "console/text_screen.h"

namespace console {

ScriptedTerminal& scriptedTerminal() {
  static ScriptedTerminal terminal;
  return terminal;
}

void resetScriptedConsole(int columns, int rows) {
  // Assigning a fresh value drops old keys, counts and a pending break at once; the size must be
  // set after it.
  scriptedTerminal() = ScriptedTerminal{};
  scriptedTerminal().columns = columns;
  scriptedTerminal().rows = rows;
  resetScreen(consoleScreen(), columns, rows);
  // A break ends the test's program as it ends setup.
  setConsoleCallbacks(ConsoleCallbacks{[](void*) {
                                         // The break is shown first because quietStop ends the
                                         // process.
                                         showBreak();
                                         quietStop(255);
                                       },
                                       nullptr});
}

Renderer& testRenderer() {
  static Renderer renderer;
  return renderer;
}

void resetDrawing() { resetDrawing(testRenderer(), consoleScreen(), consoleCallbacks()); }

void drawBytes(const uint8_t* bytes, int32_t size, bool hostCodes) {
  drawBytes(testRenderer(), bytes, size, DrawOptions{hostCodes, false, false});
}

void scriptKeys(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    // A zero byte takes the next byte as its scan code; a zero at the end has none and gives
    // KeyEvent{0, 0}.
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

void terminalStart(int* column, int* row) { *column = *row = 1; }

void terminalSize(int* columns, int* rows) {
  *columns = scriptedTerminal().columns;
  *rows = scriptedTerminal().rows;
}

void terminalFlush(const Screen&) { ++scriptedTerminal().flushes; }

KeyWait terminalReadKey(KeyEvent* key) {
  // A pending break wins over keys still in the script, and stays pending because nothing here
  // clears it.
  if (scriptedTerminal().breakPending) return KeyWait::kBreak;
  if (scriptedTerminal().nextKey >= scriptedTerminal().keys.size()) return KeyWait::kEnd;
  *key = scriptedTerminal().keys[scriptedTerminal().nextKey++];
  return KeyWait::kKey;
}

bool terminalBreakPending() { return scriptedTerminal().breakPending; }
void terminalBell() { ++scriptedTerminal().bells; }
void terminalTone(int, int) { ++scriptedTerminal().tones; }
void terminalRestore(bool) {}

}  // namespace console
