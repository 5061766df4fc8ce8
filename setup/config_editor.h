// setup's main loop: draw the menu from "install.ans", take one key, edit
// one configuration value or save and end.
#pragma once

#include "common/config.h"

// Edits one value as key 1 to 4 does; appendBackslash for keys 1, 3 and 4.
void editValue(PString& value, bool appendBackslash);

// The whole program; returns the exit status.
int runSetup();
