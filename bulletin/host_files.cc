#include "bulletin/host_files.h"

#include "common/path.h"
#include "bulletin/records.h"

PString hostFilePath(const Config& config, const char* name) {
  PString data = config.systemDir;
  appendText(data, "data\\");
  return composePath(data, view(makeString(name)));
}

void openHostFiles(const Config& config, HostFiles& files) {
  openRecordFile(files.users, hostFilePath(config, "Users.dat"), kUserRecordSize);
  openRecordFile(files.callers, hostFilePath(config, "laston.dat"), kCallerRecordSize);
}
