#include "bulletin/host_files.h"

#include "common/path.h"
#include "bulletin/records.h"

namespace bulletin {

PString hostFilePath(const Config& config, const char* name) {
  PString data = config.systemDir;
  appendText(data, "data\\");
  return composePath(data, view(makeString(name)));
}

Failure openHostFiles(const Config& config, HostFiles& files) {
  RETURN_IF_FAILED(openRecordFile(files.users, hostFilePath(config, kUsersFileName), kUserRecordSize));
  return openRecordFile(files.callers, hostFilePath(config, kCallersFileName), kCallerRecordSize);
}

}  // namespace bulletin
