// Program-wide state of one bulletin run: the configuration, the command
// line and the open host files. Everything starts as zeros.
#pragma once

#include "config.h"
#include "pstring.h"
#include "record_file.h"

constexpr int kMaxParameters = 5;

struct CommandLine {
  PString parameter[kMaxParameters + 1];  // parameter[1] .. parameter[5]
};

extern Config config;
extern CommandLine commandLine;
extern RecordFile usersFile;
extern RecordFile callersFile;

// Splits the command tail into words: runs of characters above 32.
CommandLine splitCommandLine(int argc, const char* const* argv);

PString hostFilePath(const char* name);

// Opens "Users.dat", then "laston.dat", both at record 0.
void openHostFiles();

// The whole run; returns the exit status.
int runBulletin(int argc, const char* const* argv);
