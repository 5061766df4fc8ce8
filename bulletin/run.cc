#include "bulletin/run.h"

#include "bulletin/command_line.h"
#include "common/config.h"
#include "bulletin/expansion.h"
#include "common/platform.h"
#include "bulletin/statistics.h"
#include "bulletin/user_list.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

namespace {

// The run's program-wide records: filled once, then only read. Static
// for their size (the host files hold their read blocks).
Statistics statistics;
HostFiles hostFiles;

Failure runBulletinMode(const Config& config, const CommandLine& commandLine) {
  RETURN_IF_FAILED(gatherForBulletin(config, hostFiles, statistics));
  RETURN_IF_FAILED(expandBulletin(config, commandLine, statistics));
  return closeRecordFile(hostFiles.users);
}

Failure runUserListMode(const Config& config, const CommandLine& commandLine) {
  RETURN_IF_FAILED(gatherForUserList(config, hostFiles, statistics));
  RETURN_IF_FAILED(writeUserList(config, commandLine, hostFiles.users));
  return closeRecordFile(hostFiles.users);
}

Failure run(int argc, const char* const* argv, bool preview) {
  CommandLine commandLine = splitCommandLine(argc, argv);
  commandLine.preview = preview;
  Config config;
  platform::AccountChange change;
  RETURN_IF_FAILED(loadConfig(config, &change));
  return isUserListMode(commandLine) ? runUserListMode(config, commandLine) : runBulletinMode(config, commandLine);
}

}  // namespace

Failure runBulletin(int argc, const char* const* argv, bool preview) {
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  // Standard output is the preview: the failure line goes beside it.
  if (preview) sendFailureLineToStandardError();
  return run(argc, argv, preview);
}

}  // namespace bulletin
