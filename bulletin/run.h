// The run of bulletin, one step after another; each step starts only when
// the one before has succeeded, and each is handed what it reads.
#pragma once

namespace bulletin {

// The whole run, for main: every step returns its failure up to here,
// which makes it the failure stop; it returns only after a complete run.
// A preview writes the output to standard output, and the failure stop's
// line to standard error.
void runBulletin(int argc, const char* const* argv, bool preview);

}  // namespace bulletin
