/*
 * Composes the host files' names and opens them, passing the result of each open through
 * sayNextStep for advice.
 */
#include "bulletin/host_files.h"

#include "bulletin/next_steps.h"
#include "common/path.h"
#include "files/records.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

PString dataFolder(const files::Config& config) {
  PString data = config.systemDir;
  // Joined as it stands, so systemDir must bring its own backslash: "sys" would give "sysdata\".
  appendText(data, files::kDataFolder);
  return data;
}

PString hostFilePath(const files::Config& config, const char* name) {
  return composePath(dataFolder(config), view(makeString(name)));
}

// The folder and the name are also passed apart, so that sayNextStep can tell whether the joined
// name was cut.
Failure openHostFile(RecordFile& file, const files::Config& config, const char* name, uint32_t recordSize) {
  return sayNextStep(openRecordFile(file, hostFilePath(config, name), recordSize), config, Composed::kHostFile,
                     dataFolder(config), view(makeString(name)));
}

Failure openHostFiles(const files::Config& config, HostFiles& files) {
  RETURN_IF_FAILED(openHostFile(files.users, config, files::kUsersFileName, files::kUserRecordSize));
  return openHostFile(files.callers, config, files::kCallersFileName, files::kCallerRecordSize);
}

}  // namespace bulletin
