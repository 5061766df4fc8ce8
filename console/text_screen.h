// The console of setup: a value that holds the screen it shows on its
// terminal (console/terminal.h, joined by callbacks), with the operations
// that the editor uses. The screen's store comes from the console's owner.
// The console follows the terminal's size: it resizes its screen when it
// starts and wherever a key is read and the terminal reports a new size.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/pstring.h"
#include "console/ansi_renderer.h"
#include "console/screen.h"
#include "console/terminal.h"

struct Stop;

namespace console {

constexpr int kMaxLineLength = 126;

// Rows and columns up to the widest terminal, with no history: the terminal
// keeps its own. What a console's store must hold.
constexpr int kConsoleStoreSide = kMaxScreenSide + 1;

struct Console {
  Screen screen;               // for the renderer to draw on and for tests to read
  TerminalCallbacks terminal;  // where the screen is shown and the keys come from
  int pendingScan;             // the scan code that the next readKey returns, or -1
  bool started;                // startConsole has run: the stop shows it once more
};

// Makes console ready on store (kConsoleStoreSide x kConsoleStoreSide
// cells) and terminal, 80 x 25, without starting the terminal.
void resetConsole(Console& console, ScreenStore store, TerminalCallbacks terminal);

// Starts the terminal, takes its size and puts the cursor where the
// terminal has it.
void startConsole(Console& console);

// Makes showing console once more (once started) the stop's part, before
// the terminal is given back; the main that made both joins them.
void joinStop(Stop& stop, Console& console);

void setForeground(Console& console, uint8_t colour);

// Shows what is drawn so far, then sounds the tone; returns when it ends.
void tone(Console& console, int frequency, int milliseconds);

// The renderer's way to this console: its tones.
RendererCallbacks consoleCallbacks(Console& console);

// What the console returns to the program above it: false for a break
// (Ctrl-C, or the end of the keys), which the program then ends with.

// Text at the cursor: CR, LF, BS and BEL act, everything else is stored;
// wraps after the last column and scrolls at the last row. False, and
// nothing written, when a break is pending.
bool writeText(Console& console, std::string_view text);
bool writeText(Console& console, TextView text);

// One key without echo; a key without a character code gives 0 and then
// its scan code.
bool readKey(Console& console, uint8_t* code);

// One line with echo: at most 126 characters of code 32 and above;
// Backspace, Esc and Enter edit and end it.
bool readLine(Console& console, PString* line);

// What a break shows: "^C" and a line end at the cursor, on the terminal.
void showBreak(Console& console);

}  // namespace console
