// The run of bulletin, one step after another; each step starts only when
// the one before has succeeded, and each gets what it reads.
#pragma once

#include "command_line.h"
#include "config.h"

// Steps 3 to 5: the host files opened, the rankings and recent callers,
// the answers to code E (bulletin mode), the history totals. Shared with
// the fuzz targets, so that no copy of the order can drift.
void gatherStatistics(const Config& config, bool userList);

// The whole run; returns the exit status.
int runBulletin(int argc, const char* const* argv);
