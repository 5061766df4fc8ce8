// setup's main loop: draw the menu from "install.ans", take one key, edit
// one configuration value or save and end.
#pragma once

#include "console/terminal.h"

// The whole program. It never returns: it ends through the stop hooks,
// which show the screen and give the terminal back, with the status of
// its end (0 after a save, the failure stop's number, 255 for a break).
// terminal: where the menu is shown and the keys come from.
[[noreturn]] void runSetup(console::TerminalCallbacks terminal);
