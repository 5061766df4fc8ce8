/*
 * Fills the run's statistics from the host files, with one routine for each mode. Both open the
 * host files first, return at the first failure, and on success leave the users file open, because
 * the caller still reads or closes it.
 */
#include "bulletin/statistics.h"

#include "bulletin/entry_lookup.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

Failure gatherForBulletin(const files::Config& config, HostFiles& files, Statistics& s) {
  EntryLookup lookup{};
  RETURN_IF_FAILED(openHostFiles(config, files));
  // The lookup must be ready before the ranking pass, which hands it to the observer; settling
  // waits for the recent callers.
  prepareEntryLookup(lookup, files.callers, s.entryText);
  RETURN_IF_FAILED(buildRankings(files.users, s.listU, s.listD, s.listP, RecordObserver{observeUserForEntries, &lookup}));
  RETURN_IF_FAILED(loadRecentCallers(files.callers, s.recentCallers));
  RETURN_IF_FAILED(sumHistory(config, s.historyTotals, files.history));
  return settleEntryLookup(lookup, files.users, s.recentCallers);
}

Failure gatherForUserList(const files::Config& config, HostFiles& files, Statistics& s) {
  RETURN_IF_FAILED(openHostFiles(config, files));
  RETURN_IF_FAILED(requireWholeRecords(files.users));
  RETURN_IF_FAILED(loadRecentCallers(files.callers, s.recentCallers));
  return sumHistory(config, s.historyTotals, files.history);
}

}  // namespace bulletin
