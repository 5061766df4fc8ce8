// What the run learns from the host before it writes anything: one value
// that the run owns, fills in steps 4 and 5, and then hands read-only to
// the step that writes.
#pragma once

#include "files/config.h"
#include "bulletin/history.h"
#include "bulletin/host_files.h"
#include "common/pstring.h"
#include "bulletin/rankings.h"

namespace bulletin {

struct Statistics {
  RankList listU, listD, listP;
  files::CallerRecord recentCallers[files::kRecentCallers + 1];  // slots 1..10
  HistoryTotals historyTotals;
  PString entryText[files::kRecentCallers + 1];  // code E per caller slot; empty when no user matches
};

// Steps 3 to 5 of bulletin mode: the host files opened, the rankings with
// code E answered from the same pass, the recent callers, the history
// totals. Shared with the fuzz targets, so that no copy of the order can
// drift.
Failure gatherForBulletin(const files::Config& config, HostFiles& files, Statistics& statistics);

// Steps 3 to 5 of user list mode. The listing shows no ranking and reads
// every user itself: of the ranking pass only its failures would show,
// and the file's size tells them.
Failure gatherForUserList(const files::Config& config, HostFiles& files, Statistics& statistics);

}  // namespace bulletin
