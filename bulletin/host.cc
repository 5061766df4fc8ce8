#include "host.h"

#include "entry_lookup.h"
#include "expansion.h"
#include "failure.h"
#include "history.h"
#include "path.h"
#include "platform.h"
#include "rankings.h"
#include "records.h"
#include "user_list.h"

Config config;
CommandLine commandLine;
RecordFile usersFile;
RecordFile callersFile;

CommandLine splitCommandLine(int argc, const char* const* argv) {
  CommandLine line{};
  int word = 0;
  bool inWord = false;
  // The arguments are one command tail again, joined by blanks, so that
  // any character of code 32 or less separates words, as on the host.
  for (int a = 1; a < argc; ++a) {
    for (const char* c = argv[a];; ++c) {
      uint8_t ch = static_cast<uint8_t>(*c);
      if (ch > 32) {
        if (!inWord) {
          inWord = true;
          ++word;
        }
        if (word <= kMaxParameters) appendChar(line.parameter[word], ch);
      } else {
        inWord = false;
      }
      if (ch == 0) break;
    }
  }
  return line;
}

PString hostFilePath(const char* name) {
  PString data = config.systemDir;
  appendText(data, "data\\");
  return composePath(data, view(makeString(name)));
}

void openHostFiles() {
  openRecordFile(usersFile, hostFilePath("Users.dat"), kUserRecordSize);
  openRecordFile(callersFile, hostFilePath("laston.dat"), kCallerRecordSize);
}

namespace {

bool isUserListMode() {
  const PString& p1 = commandLine.parameter[1];
  return p1.length == 3 && p1.chars[0] == '/' && p1.chars[1] == 'u' && p1.chars[2] == 's';
}

}  // namespace

int runBulletin(int argc, const char* const* argv) {
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce, nullptr);
  commandLine = splitCommandLine(argc, argv);
  config = loadConfig();
  openHostFiles();
  bool userList = isUserListMode();
  if (userList) {
    // The listing shows no ranking and reads every user itself: of the
    // ranking pass only its failures would show, and the size tells them.
    requireWholeRecords(usersFile);
    loadRecentCallers();
  } else {
    prepareEntryLookup();
    buildRankings(observeUserForEntries);
  }
  sumHistory();
  if (userList) writeUserList();
  else expandBulletin();
  closeRecordFile(usersFile);
  return 0;
}
