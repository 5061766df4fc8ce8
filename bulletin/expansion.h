// Bulletin mode: the template copied byte for byte, each %-code replaced
// by its value and that value's column correction, then "%PA".
#pragma once

#include "bulletin/command_line.h"
#include "common/config.h"
#include "bulletin/statistics.h"

namespace bulletin {

// Reads the lists, the callers, the totals and the answers to code E of
// statistics; opens, writes and closes its files.
Failure expandBulletin(const Config& config, const CommandLine& commandLine, const Statistics& statistics);

}  // namespace bulletin
