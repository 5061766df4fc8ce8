// The console of setup: the screen it owns and shows on the terminal
// (console/terminal.h), with the operations that the editor uses. The
// console follows the terminal's size: it resizes its screen when it
// starts and whenever the terminal reports a new size.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/pstring.h"
#include "console/ansi_renderer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace console {

constexpr int kMaxLineLength = 126;

// The console's screen, for the renderer to draw on and for tests to read.
Screen& consoleScreen();

// Starts the terminal, takes its size and puts the cursor where the
// terminal has it.
void startConsole(TerminalCallbacks terminal);

// The terminal that the console shows its screen on, without starting it
// (for the tests' scripted terminal).
void setConsoleTerminal(TerminalCallbacks terminal);

inline int cursorColumn() { return consoleScreen().cursorColumn; }
inline int cursorRow() { return consoleScreen().cursorRow; }

void setForeground(uint8_t colour);

// Shows what is drawn so far, then sounds the tone; returns when it ends.
void tone(int frequency, int milliseconds);

// The renderer's way to this console: its tones.
RendererCallbacks consoleCallbacks();

// What the console returns to the program above it: false for a break
// (Ctrl-C, or the end of the keys), which the program then ends with.

// Text at the cursor: CR, LF, BS and BEL act, everything else is stored;
// wraps after the last column and scrolls at the last row. False, and
// nothing written, when a break is pending.
bool writeText(std::string_view text);
bool writeText(TextView text);

// One key without echo; a key without a character code gives 0 and then
// its scan code.
bool readKey(uint8_t* code);

// One line with echo: at most 126 characters of code 32 and above;
// Backspace, Esc and Enter edit and end it.
bool readLine(PString* line);

// What a break shows: "^C" and a line end at the cursor, on the terminal.
void showBreak();


}  // namespace console
