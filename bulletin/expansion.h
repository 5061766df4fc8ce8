// Bulletin mode: the template copied byte for byte, each %-code replaced
// by its value and that value's column correction, then "%PA".
#pragma once

#include "bulletin/command_line.h"
#include "files/config.h"
#include "bulletin/statistics.h"
#include "files/output_file.h"
#include "files/text_reader.h"

namespace bulletin {

// Reads the lists, the callers, the totals and the answers to code E of
// statistics; opens, writes and closes its files.
// The bulletin, from its template through in to out.
Failure expandBulletin(const files::Config& config, const CommandLine& commandLine, const Statistics& statistics,
                       files::TextReader& in, files::OutputFile& out);

}  // namespace bulletin
