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
  std::vector<KeyEvent> keys;
  size_t nextKey = 0;
  bool breakPending = false;
  int tones = 0;
  int bells = 0;
  int flushes = 0;
  // At flush number resizeAtFlush (0: never) the terminal becomes
  // resizeColumns x resizeRows, and reports it at the next read of a key.
  int resizeAtFlush = 0;
  int resizeColumns = 0, resizeRows = 0;
  bool sizeChanged = false;
};

// The console's callbacks for the scripted terminal.
TerminalCallbacks scriptedTerminalCallbacks();

// The one scripted terminal of a test process, as the terminal piece sees it.
ScriptedTerminal& scriptedTerminal();

// The tests' console, on the scripted terminal, and its screen.
Console& testConsole();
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

// Resets the terminal and the console: its screen blank, unwritten, of that
// size, the cursor at 1,1.
void resetScriptedConsole(int columns = 80, int rows = 25);

// Keys from text: each byte one key; "\x00" followed by a byte gives a key
// without a character code and that scan code.
void scriptKeys(const std::string& text);

// The characters of a row, columns 1 to width.
std::string rowText(int row, int width = -1);

// The console's screen drawn on as setup draws its menu, by a renderer of
// the tests' own with the console's callbacks.
Renderer& testRenderer();
void resetDrawing();
// hostCodes: the host's pipe colours and "%PA", as bulletin-render reads them.
void drawBytes(const uint8_t* bytes, int32_t size, bool hostCodes = false);
inline int64_t bytesConsumed() { return bytesConsumed(testRenderer()); }

}  // namespace console
