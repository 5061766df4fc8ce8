// The run of bulletin, one step after another; each step starts only when
// the one before has succeeded, and each is handed what it reads.
#pragma once

#include "bulletin/host_files.h"
#include "bulletin/statistics.h"
#include "common/failure.h"
#include "common/output_file.h"
#include "common/text_reader.h"

namespace bulletin {

// Everything a run reads and writes through, made once by main and handed
// down by reference; each step takes the parts it uses. About 1.2 MiB,
// most of it the blocks of the files.
struct RunStorage {
  files::TextReader text;    // "top10.cfg", then each template in turn
  files::OutputFile output;  // the bulletin or the listing
  HostFiles hostFiles;
  Statistics statistics;     // filled once, then only read
};

// The whole run, for main: every step returns its failure up to here, and
// main makes it the failure stop. A preview writes the output to standard
// output, and the failure stop's line to standard error.
Failure runBulletin(int argc, const char* const* argv, bool preview, RunStorage& storage);

}  // namespace bulletin
