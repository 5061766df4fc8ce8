/*
 * Adds up the history counters in one pass from the first record to the last, driven by the
 * kHistoryCodes table.
 */
#include "bulletin/history.h"

#include <cstring>

#include "bulletin/host_files.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

Failure sumHistory(const files::Config& config, HistoryTotals& t, RecordFile& historyFile) {
  RETURN_IF_FAILED(openHostFile(historyFile, config, files::kHistoryFileName, files::kHistoryRecordSize));
  for (const HistoryCode& c : kHistoryCodes) t.*c.total = 0;
  do {
    const uint8_t* r = readNextRecord(historyFile);
    if (!r) return historyFile.failure;
    // Overwritten by each record, so after the loop it holds the last one read.
    std::memcpy(t.newest.bytes, r, files::kHistoryRecordSize);
    for (const HistoryCode& c : kHistoryCodes) t.*c.total += files::historyCounter(r, c.counter);
  } while (!atEndOfRecords(historyFile));
  return closeRecordFile(historyFile);
}

}  // namespace bulletin
