// The run of bulletin-render, for its main and for the tests that fail
// each of its system calls in turn: 0 when the screen was printed, 1 after
// a failure (its reason written), 2 for a usage error. The caller stops
// the program with the status, which removes what a failure left unfinished.
#pragma once

namespace render {

int runRender(int argc, char** argv);

}  // namespace render
