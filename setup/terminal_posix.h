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
  console::OutputBuffer output;
};

// The callbacks on terminal, which must live until the program stops:
// the program's stop gives the terminal back its modes.
console::TerminalCallbacks posixTerminal(PosixTerminal& terminal);

// Makes giving the terminal back its modes and colours (once started) the
// stop's part; setup's main joins it.
void joinStop(Stop& stop, PosixTerminal& terminal);

}  // namespace setup
