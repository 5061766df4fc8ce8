// The host's files of records under systemDir + "data\". The run owns
// them; openHostFiles opens them, and each step is handed what it reads.
#pragma once

#include "files/config.h"
#include "files/record_file.h"

namespace bulletin {

struct HostFiles {
  files::RecordFile users;    // open from step 3 to the end of the run
  files::RecordFile callers;  // open from step 3 until the callers are loaded
  files::RecordFile history;  // open while the history is summed
};

// systemDir + "data\", the folder of the host files.
PString dataFolder(const files::Config& config);

// systemDir + "data\" + name, cut as every composed name is.
PString hostFilePath(const files::Config& config, const char* name);

// Opens the host file name at record 0; a failure on a name that was cut
// says so.
Failure openHostFile(files::RecordFile& file, const files::Config& config, const char* name, uint32_t recordSize);

// Opens "Users.dat", then "laston.dat", both at record 0.
Failure openHostFiles(const files::Config& config, HostFiles& files);

}  // namespace bulletin
