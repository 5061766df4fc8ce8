// setup's main loop: draw the menu from "install.ans", take one key, edit
// one configuration value or save and end.
#pragma once

#include "console/terminal.h"

#include "common/failure.h"

// How setup ended: a failure (for the failure stop), or the status of a
// quiet end (0 after a save, 2 for a missing menu, 255 for a break).
struct SetupEnd {
  Failure failure;
  int status;
};

// The whole run. Its caller stops the program as it ended, which shows
// the screen and gives the terminal back. terminal: where the menu is
// shown and the keys come from.
SetupEnd runSetup(console::TerminalCallbacks terminal);
