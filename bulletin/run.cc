#include "bulletin/run.h"

#include "bulletin/command_line.h"
#include "common/path.h"
#include "files/config.h"
#include "bulletin/expansion.h"
#include "platform/probe.h"
#include "platform/account.h"
#include "platform/signals.h"
#include "bulletin/statistics.h"
#include "bulletin/user_list.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

namespace {

constexpr uint16_t kSourceFile = 0x0210;

Failure runBulletinMode(const files::Config& config, const CommandLine& commandLine, RunStorage& s) {
  RETURN_IF_FAILED(gatherForBulletin(config, s.hostFiles, s.statistics));
  RETURN_IF_FAILED(expandBulletin(config, commandLine, s.statistics, s.text, s.output));
  return closeRecordFile(s.hostFiles.users);
}

Failure runUserListMode(const files::Config& config, const CommandLine& commandLine, RunStorage& s) {
  RETURN_IF_FAILED(gatherForUserList(config, s.hostFiles, s.statistics));
  RETURN_IF_FAILED(writeUserList(config, commandLine, s.hostFiles.users, s.text, s.output));
  if (s.probing) s.report.listed(s.report.user, s.hostFiles.users.size / s.hostFiles.users.recordSize);
  return closeRecordFile(s.hostFiles.users);
}

// What every run needs, for a probe without words: the directories that
// hold the names every run writes and reads (each value is a prefix, so
// its folder is the part up to its last backslash), and the host files as
// both modes read them before their templates.
Failure probeNeeds(const files::Config& config, RunStorage& s) {
  if (int err = platform::probeFolder(holdingFolder(config.outputDir), true, s.probe.outputs)) return FAILURE_HERE(err);
  if (int err = platform::probeFolder(holdingFolder(config.templateDir), false, s.probe.outputs))
    return FAILURE_HERE(err);
  RETURN_IF_FAILED(gatherForUserList(config, s.hostFiles, s.statistics));
  return closeRecordFile(s.hostFiles.users);
}

Failure run(int argc, const char* const* argv, bool preview, RunStorage& s) {
  CommandLine commandLine = splitCommandLine(argc, argv);
  commandLine.preview = preview;
  if (s.probing) s.text.probe = s.output.probe = &s.probe;
  files::Config config;
  platform::AccountChange change;
  bool lineFeed = false;
  RETURN_IF_FAILED(files::loadConfig(config, s.text, &change, &lineFeed));
  if (s.probing) {
    s.report.configured(s.report.user, config, commandLine, change, lineFeed);
    if (commandLine.parameter[1].length == 0) return probeNeeds(config, s);
  }
  return isUserListMode(commandLine) ? runUserListMode(config, commandLine, s) : runBulletinMode(config, commandLine, s);
}

}  // namespace

Failure runBulletin(int argc, const char* const* argv, bool preview, RunStorage& storage) {
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  // Standard output is the preview: the failure line goes beside it.
  if (preview) storage.stop.failureLineToError = true;
  return run(argc, argv, preview, storage);
}

Failure joinStop(Stop& stop, RunStorage& storage) {
  RETURN_IF_FAILED(files::joinOutput(storage.outputs, storage.output));
  files::joinStop(stop, storage.outputs);
  return kSucceeded;
}

}  // namespace bulletin
