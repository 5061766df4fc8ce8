#include "bulletin/statistics.h"

#include "bulletin/entry_lookup.h"

void gatherForBulletin(const Config& config, HostFiles& files, Statistics& s) {
  static EntryLookup lookup;
  openHostFiles(config, files);
  prepareEntryLookup(lookup, files.callers, s.entryText);
  buildRankings(files.users, s.listU, s.listD, s.listP, RecordObserver{observeUserForEntries, &lookup});
  loadRecentCallers(files.callers, s.recentCallers);
  sumHistory(config, s.historyTotals);
  settleEntryLookup(lookup, files.users, s.recentCallers);
}

void gatherForUserList(const Config& config, HostFiles& files, Statistics& s) {
  openHostFiles(config, files);
  requireWholeRecords(files.users);
  loadRecentCallers(files.callers, s.recentCallers);
  sumHistory(config, s.historyTotals);
}
