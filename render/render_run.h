// The run of bulletin-render, for its main and for the tests that fail
// each of its system calls in turn: 0 when the screen was printed; a
// failure ends the program with 1 and a usage error with 2.
#pragma once

namespace render {

int runRender(int argc, char** argv);

}  // namespace render
