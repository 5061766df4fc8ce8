#include "run.h"

#include "entry_lookup.h"
#include "expansion.h"
#include "history.h"
#include "host_files.h"
#include "platform.h"
#include "rankings.h"
#include "user_list.h"

void gatherStatistics(const Config& config, bool userList) {
  openHostFiles(config);
  if (userList) {
    // The listing shows no ranking and reads every user itself: of the
    // ranking pass only its failures would show, and the size tells them.
    requireWholeRecords(usersFile);
    loadRecentCallers(callersFile);
  } else {
    // Code E is answered from the ranking pass itself.
    prepareEntryLookup(callersFile);
    buildRankings(usersFile, callersFile, observeUserForEntries);
  }
  sumHistory(config);
  if (!userList) settleEntryLookup(usersFile);
}

int runBulletin(int argc, const char* const* argv) {
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce, nullptr);
  const CommandLine commandLine = splitCommandLine(argc, argv);
  const Config config = loadConfig();
  bool userList = isUserListMode(commandLine);
  gatherStatistics(config, userList);
  if (userList) writeUserList(config, commandLine, usersFile);
  else expandBulletin(config, commandLine);
  closeRecordFile(usersFile);
  return 0;
}
