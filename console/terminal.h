// The terminal piece of the console: brings the user's terminal up to date
// with the screen model and reads the keyboard. One POSIX implementation
// (terminal_posix.cc); the tests link a scripted one.
#pragma once

#include <cstdint>

namespace console {

struct Screen;

struct KeyEvent {
  uint8_t code;  // character code; 0 for a key without one
  uint8_t scan;  // the PC scan code when code is 0
};

// kRedraw: the terminal wants the screen again (it was resized, or given
// back after Ctrl-Z); the caller flushes the screen and waits again.
enum class KeyWait { kKey, kBreak, kEnd, kRedraw };

// Makes the terminal ready (raw input, signals); safe to call again. Tells
// where the terminal's cursor is, 1,1 when it cannot tell. The screen model
// is not touched here: only text_screen.cc changes it.
void terminalStart(int* column, int* row);

void terminalSize(int* columns, int* rows);

// Sends what changed on the screen since the last call, in one write; the
// terminal keeps its own copy of what it shows.
void terminalFlush(const Screen& screen);

// Waits for a key. kBreak after Ctrl-C, kEnd when the input has ended.
KeyWait terminalReadKey(KeyEvent* key);

bool terminalBreakPending();

void terminalBell();

// A tone of that frequency; returns when the duration has passed.
void terminalTone(int frequency, int milliseconds);

// Restores the terminal's modes and colours and shows the cursor.
// Async-signal-safe when inSignal.
void terminalRestore(bool inSignal);

}  // namespace console
