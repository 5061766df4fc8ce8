/*
 * Builds host file paths from the configured system directory and opens the users and callers
 * files for a run; the history file is left to sumHistory.
 */
#include "bulletin/host_files.h"

#include "common/path.h"
#include "bulletin/records.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

PString dataFolder(const Config& config) {
  PString data = config.systemDir;
  appendText(data, kDataFolder);
  return data;
}

PString hostFilePath(const Config& config, const char* name) {
  return composePath(dataFolder(config), view(makeString(name)));
}

Failure openHostFiles(const Config& config, HostFiles& files) {
  // On a failure here the callers file is not tried.
  RETURN_IF_FAILED(openRecordFile(files.users, hostFilePath(config, kUsersFileName), kUserRecordSize));
  return openRecordFile(files.callers, hostFilePath(config, kCallersFileName), kCallerRecordSize);
}

}  // namespace bulletin
