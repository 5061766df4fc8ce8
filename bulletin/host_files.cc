#include "bulletin/host_files.h"

#include "common/path.h"
#include "bulletin/records.h"

// The host's files are read and written through these.
using namespace files;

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
