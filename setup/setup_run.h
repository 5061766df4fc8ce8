// setup's main loop: draw the menu from "install.ans", take one key, edit
// one configuration value or save and end.
#pragma once

#include "console/text_screen.h"

#include "common/failure.h"
#include "files/output_file.h"
#include "files/text_reader.h"

namespace setup {

// How setup ended: a failure (for the failure stop), or the status of a
// quiet end (0 after a save, 2 for a missing menu, 255 for a break).
struct SetupEnd {
  Failure failure;
  int status;
};

// The whole run, on console (made ready by resetConsole: its store and its
// terminal, where the menu is shown and the keys come from). Its caller
// stops the program as it ended, which shows the screen once more and
// gives the terminal back, so the console outlives the run.
// config and saved are what "top10.cfg" is read and written through.
SetupEnd runSetup(console::Console& console, files::TextReader& config, files::OutputFile& saved);

}  // namespace setup
