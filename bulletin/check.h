// bulletin --check [ARGUMENTS]: the run that ARGUMENTS would make, with its
// writes held back (run.h's probe): the same splitting of the command
// line, the same opens, rules and reads, the outputs prepared but never
// created. Without arguments, what every run needs: "top10.cfg", its
// directories and the host files. One line per finding, then a summary;
// 1 exactly when the probed run failed (its reason is the one failure),
// 0 otherwise.
#pragma once

#include "bulletin/run.h"

namespace bulletin {

// argv as a run's: argv[0] stands for the program, the arguments follow.
int runCheck(int argc, const char* const* argv, RunStorage& storage);

}  // namespace bulletin
