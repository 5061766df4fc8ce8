#include "host_files.h"

#include "path.h"
#include "records.h"

RecordFile usersFile;
RecordFile callersFile;

PString hostFilePath(const Config& config, const char* name) {
  PString data = config.systemDir;
  appendText(data, "data\\");
  return composePath(data, view(makeString(name)));
}

void openHostFiles(const Config& config) {
  openRecordFile(usersFile, hostFilePath(config, "Users.dat"), kUserRecordSize);
  openRecordFile(callersFile, hostFilePath(config, "laston.dat"), kCallerRecordSize);
}
