// The run of bulletin, one step after another; each step starts only when
// the one before has succeeded, and each is handed what it reads.
#pragma once

#include "bulletin/command_line.h"
#include "bulletin/host_files.h"
#include "bulletin/statistics.h"
#include "common/failure.h"
#include "files/output_file.h"
#include "platform/account.h"
#include "files/probe.h"
#include "common/diagnostic.h"
#include "common/stop.h"
#include "files/text_reader.h"

namespace bulletin {

// What a probed run tells bulletin --check beyond its inputs and outputs.
struct ProbeReport {
  // "top10.cfg" read: its values, the words of the command line, whom a
  // run as root became, and whether a value held an LF.
  void (*configured)(void* user, const files::Config& config, const CommandLine& line, const platform::AccountChange& change,
                     bool lineFeed);
  // A listing written: the records of the users file it went through.
  void (*listed)(void* user, int64_t records);
  void* user;
};

// Everything a run reads and writes through, made once by main and handed
// down by reference; each step takes the parts it uses. About 1.2 MiB,
// most of it the blocks of the files.
struct RunStorage {
  files::TextReader text;    // "top10.cfg", then each template in turn
  files::OutputFile output;  // the bulletin or the listing
  HostFiles hostFiles;
  Statistics statistics;     // filled once, then only read
  Stop stop;                 // what the failure stop and a signal reach
  files::OutputSet outputs;  // the output, for the stop to abandon
  diagnostic::Notes notes;   // the reason of a failure, for the stop's line
  // A probe (bulletin --check): every step as a run makes it, with the
  // writes held back (probe.h), and what a run without names needs.
  bool probing;
  files::Probe probe;
  ProbeReport report;
};

// The whole run, for main: every step returns its failure up to here, and
// main makes it the failure stop. A preview writes the output to standard
// output, and the failure stop's line to standard error. With
// storage.probing, the same run writes nothing, and its failure is the
// check's verdict; without words it checks "top10.cfg", its directories
// and the host files, as every run needs them.
Failure runBulletin(int argc, const char* const* argv, bool preview, RunStorage& storage);

// Joins the run's output to stop (its main's), which abandons it unless
// it is complete.
Failure joinStop(Stop& stop, RunStorage& storage);

}  // namespace bulletin
