// The run of bulletin, one step after another; each step starts only when
// the one before has succeeded, and each is handed what it reads.
#pragma once

#include "common/failure.h"

namespace bulletin {

// The whole run, for main: every step returns its failure up to here, and
// main makes it the failure stop. A preview writes the output to standard
// output, and the failure stop's line to standard error.
Failure runBulletin(int argc, const char* const* argv, bool preview);

}  // namespace bulletin
