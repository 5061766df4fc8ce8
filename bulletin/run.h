// The run of bulletin, one step after another; each step starts only when
// the one before has succeeded, and each is handed what it reads.
#pragma once

// The whole run, for main: it ends the program itself on a failure and
// returns only after a complete run.
void runBulletin(int argc, const char* const* argv);
