// The terminal piece for tests: a screen of a set size, keys from a
// script, and counts of what the program asked of the terminal.
#pragma once

#include <string>
#include <vector>

#include "console/ansi_renderer.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace console {

struct ScriptedTerminal {
  int columns = 80;
  int rows = 25;
  int startColumn = 1, startRow = 1;  // where the cursor is said to stand at the start
  std::vector<KeyEvent> keys;
  size_t nextKey = 0;
  bool breakPending = false;
  int tones = 0;
  int toneFrequency = 0, toneMilliseconds = 0;  // of the last tone
  int bells = 0;
  int flushes = 0;
  // At flush number resizeAtFlush (0: never) the terminal becomes
  // resizeColumns x resizeRows, and reports it at the next read of a key.
  int resizeAtFlush = 0;
  int resizeColumns = 0, resizeRows = 0;
  bool sizeChanged = false;
};

// The console's callbacks for a scripted terminal: the user pointer is t.
TerminalCallbacks scriptedTerminalCallbacks(ScriptedTerminal& t);

// A console on a scripted terminal, with its store and a renderer that
// draws on it: a value, as the POSIX terminal's is; a test may make its own.
struct ScriptedConsole {
  ScriptedTerminal terminal;
  Console console;
  Renderer renderer;
  Cell cells[kConsoleStoreSide * kConsoleStoreSide];
};

// Resets s: its terminal unscripted, its screen blank, unwritten, of that
// size, the cursor at 1,1.
void resetScriptedConsole(ScriptedConsole& s, int columns = 80, int rows = 25);

// The scripted console that the helpers below work on.
ScriptedConsole& testScriptedConsole();
inline ScriptedTerminal& scriptedTerminal() { return testScriptedConsole().terminal; }
inline Console& testConsole() { return testScriptedConsole().console; }
inline Screen& consoleScreen() { return testConsole().screen; }
inline int cursorColumn() { return consoleScreen().cursorColumn; }
inline int cursorRow() { return consoleScreen().cursorRow; }

// The console's operations on the tests' console.
inline bool writeText(std::string_view text) { return writeText(testConsole(), text); }
inline bool writeText(TextView text) { return writeText(testConsole(), text); }
inline bool readKey(uint8_t* code) { return readKey(testConsole(), code); }
inline bool readLine(PString* line) { return readLine(testConsole(), line); }
inline void setForeground(uint8_t colour) { setForeground(testConsole(), colour); }
inline void showBreak() { showBreak(testConsole()); }

// resetScriptedConsole on the tests' console.
inline void resetScriptedConsole(int columns = 80, int rows = 25) {
  resetScriptedConsole(testScriptedConsole(), columns, rows);
}

// Keys from text: each byte one key; "\x00" followed by a byte gives a key
// without a character code and that scan code.
void scriptKeys(const std::string& text);

// The characters of a row, columns 1 to width.
std::string rowText(int row, int width = -1);

// The console's screen drawn on as setup draws its menu, by a renderer of
// the tests' own with the console's callbacks.
inline Renderer& testRenderer() { return testScriptedConsole().renderer; }
void resetDrawing();
// hostCodes: the host's pipe colours and "%PA", as bulletin-render reads them.
void drawBytes(const uint8_t* bytes, int32_t size, bool hostCodes = false);
inline int64_t bytesConsumed() { return bytesConsumed(testRenderer()); }

}  // namespace console
