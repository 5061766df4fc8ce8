#include "bulletin/run.h"

#include "bulletin/command_line.h"
#include "common/config.h"
#include "bulletin/expansion.h"
#include "common/platform.h"
#include "bulletin/statistics.h"
#include "bulletin/user_list.h"

namespace {

// The run's program-wide records: filled once, then only read. Static
// for their size (the host files hold their read blocks).
Statistics statistics;
HostFiles hostFiles;

void runBulletinMode(const Config& config, const CommandLine& commandLine) {
  gatherForBulletin(config, hostFiles, statistics);
  expandBulletin(config, commandLine, statistics);
  closeRecordFile(hostFiles.users);
}

void runUserListMode(const Config& config, const CommandLine& commandLine) {
  gatherForUserList(config, hostFiles, statistics);
  writeUserList(config, commandLine, hostFiles.users);
  closeRecordFile(hostFiles.users);
}

}  // namespace

void runBulletin(int argc, const char* const* argv) {
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce, nullptr);
  const CommandLine commandLine = splitCommandLine(argc, argv);
  const Config config = loadConfig();
  if (isUserListMode(commandLine)) runUserListMode(config, commandLine);
  else runBulletinMode(config, commandLine);
}
