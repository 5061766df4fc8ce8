// The host's files of records under systemDir + "data\". openHostFiles
// fills usersFile and callersFile; the steps of the run get them passed.
#pragma once

#include "config.h"
#include "record_file.h"

extern RecordFile usersFile;    // open from step 3 to the end of the run
extern RecordFile callersFile;  // open from step 3 until the callers are loaded

// systemDir + "data\" + name, cut as every composed name is.
PString hostFilePath(const Config& config, const char* name);

// Opens "Users.dat", then "laston.dat", both at record 0.
void openHostFiles(const Config& config);
