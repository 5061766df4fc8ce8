// The terminal piece of the console, joined to it by a struct of callbacks
// with a user pointer: brings the user's terminal up to date with the
// screen model and reads the keyboard. setup's POSIX terminal
// (setup/terminal_posix.h) hands out one; the tests' scripted terminal
// another. The screen model is never touched here: only text_screen.cc
// changes it.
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

struct TerminalCallbacks {
  void* user;
  // Makes the terminal ready (raw input, signals); safe to call again.
  // Tells where the terminal's cursor is, 1,1 when it cannot tell.
  void (*start)(void* user, int* column, int* row);
  // The terminal's size, taking the change that made readKey say kRedraw:
  // called only where a key is read, so that no change is lost.
  void (*size)(void* user, int* columns, int* rows);
  // Sends what changed on the screen since the last call, in one write,
  // at the screen's own size as far as the terminal has room for it.
  void (*flush)(void* user, const Screen& screen);
  // Waits for a key. kBreak after Ctrl-C, kEnd when the input has ended.
  KeyWait (*readKey)(void* user, KeyEvent* key);
  bool (*breakPending)(void* user);
  void (*bell)(void* user);
  // A tone of that frequency; returns when the duration has passed.
  void (*tone)(void* user, int frequency, int milliseconds);
};

}  // namespace console
