// The terminal on this system: the one that setup draws on and reads keys
// from (standard input and output), as the console's callbacks.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/terminal_writer.h"

struct Stop;

namespace setup {

// The terminal's state, owned by setup's main (about 2 MiB, most of it
// the output's buffer) and reached by the callbacks through their user
// pointer.
struct PosixTerminal {
  bool started;
  bool isTerminal;
  bool raw;
  bool utf8;
  struct termios saved, rawModes;
  console::KeyTable keys;
  size_t pending;
  uint8_t input[4096];
  console::TerminalShadow shadow;  // what the terminal shows, as far as it is known
  bool tooSmall;                   // the terminal was once smaller than the menu's 80 x 25
  int smallColumns, smallRows;     // its size then, the last time
  console::OutputBuffer output;
};

// The callbacks on terminal, which must live until the program stops:
// the program's stop gives the terminal back its modes.
console::TerminalCallbacks posixTerminal(PosixTerminal& terminal);

// The menu's size: a smaller terminal shows what fits, and says on its
// last row what it needs.
constexpr int kMenuColumns = 80;
constexpr int kMenuRows = 25;

// "the menu needs a terminal of 80 x 25; this one is C x R ...", for
// the line on standard error as the program ends; empty when the terminal
// was never smaller.
void describeSmallTerminal(const PosixTerminal& terminal, char* out, size_t room);

// Makes giving the terminal back its modes and colours (once started) the
// stop's part; setup's main joins it.
void joinStop(Stop& stop, PosixTerminal& terminal);

}  // namespace setup
