// The terminal on this system: the one that setup draws on and reads keys
// from (standard input and output), as the console's callbacks.
#pragma once

#include "console/terminal.h"

namespace console {

TerminalCallbacks posixTerminal();

}  // namespace console
