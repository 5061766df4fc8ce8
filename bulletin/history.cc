#include "history.h"

#include <cstring>

#include "host_files.h"

HistoryTotals historyTotals;

namespace {
RecordFile historyFile;
}

void sumHistory(const Config& config) {
  openRecordFile(historyFile, hostFilePath(config, "history.dat"), kHistoryRecordSize);
  HistoryTotals& t = historyTotals;
  for (const HistoryCode& c : kHistoryCodes) t.*c.total = 0;
  do {
    const uint8_t* r = readNextRecord(historyFile);
    std::memcpy(t.newest.bytes, r, kHistoryRecordSize);
    for (const HistoryCode& c : kHistoryCodes) t.*c.total += historyCounter(r, c.counter);
  } while (!atEndOfRecords(historyFile));
  closeRecordFile(historyFile);
}
