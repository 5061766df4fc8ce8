// The run of bulletin-render, for its main and for the tests that fail
// each of its system calls in turn: 0 when the screen was printed, 1 after
// a failure (its reason written), 2 for a usage error. The caller stops
// the program with the status, which removes what a failure left unfinished.
#pragma once

#include "common/diagnostic.h"
#include "common/failure.h"
#include "common/stop.h"

#include "files/output_file.h"
#include "console/ansi_renderer.h"
#include "console/screen.h"
#include "render/psf_font.h"
#include "render/sauce.h"

namespace render {

// What a run draws and writes through, made once by main and handed down.
struct RenderStorage {
  PsfFont font;                // a picture's
  console::Screen screen;      // on a store the run takes as it draws
  console::Renderer renderer;
  SauceSource held;            // the input's end, held back for its record
  files::OutputFile out;       // OUTPUT, when one is named
  Stop stop;                   // removes an unfinished OUTPUT at the stop
  files::OutputSet outputs;    // OUTPUT, for the stop
  diagnostic::Notes notes;     // the reason of a failure, for the stop's line
};

int runRender(int argc, char** argv, RenderStorage& storage);

// Joins OUTPUT to stop (its main's), which removes it unless complete.
Failure joinStop(Stop& stop, RenderStorage& storage);

}  // namespace render
