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

Failure runBulletinMode(const Config& config, const CommandLine& commandLine, RunStorage& s) {
  RETURN_IF_FAILED(gatherForBulletin(config, s.hostFiles, s.statistics));
  RETURN_IF_FAILED(expandBulletin(config, commandLine, s.statistics, s.text, s.output));
  return closeRecordFile(s.hostFiles.users);
}

Failure runUserListMode(const Config& config, const CommandLine& commandLine, RunStorage& s) {
  RETURN_IF_FAILED(gatherForUserList(config, s.hostFiles, s.statistics));
  RETURN_IF_FAILED(writeUserList(config, commandLine, s.hostFiles.users, s.text, s.output));
  return closeRecordFile(s.hostFiles.users);
}

Failure run(int argc, const char* const* argv, bool preview, RunStorage& s) {
  CommandLine commandLine = splitCommandLine(argc, argv);
  commandLine.preview = preview;
  Config config;
  platform::AccountChange change;
  RETURN_IF_FAILED(loadConfig(config, s.text, &change));
  return isUserListMode(commandLine) ? runUserListMode(config, commandLine, s) : runBulletinMode(config, commandLine, s);
}

}  // namespace

Failure runBulletin(int argc, const char* const* argv, bool preview, RunStorage& storage) {
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  // Standard output is the preview: the failure line goes beside it.
  if (preview) sendFailureLineToStandardError();
  return run(argc, argv, preview, storage);
}

}  // namespace bulletin
