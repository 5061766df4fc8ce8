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
  t.totalP = t.totalE = t.totalN = t.totalC = t.totalF = t.totalA = t.totalU = t.totalD = 0;
  do {
    const uint8_t* r = readNextRecord(historyFile);
    std::memcpy(t.newest.bytes, r, kHistoryRecordSize);
    t.totalP += historyCounter(r, kCounterP);
    t.totalE += historyCounter(r, kCounterE);
    t.totalN += historyCounter(r, kCounterN);
    t.totalC += historyCounter(r, kCounterC);
    t.totalF += historyCounter(r, kCounterF);
    t.totalA += historyCounter(r, kCounterA);
    t.totalU += historyCounter(r, kCounterU);
    t.totalD += historyCounter(r, kCounterD);
  } while (!atEndOfRecords(historyFile));
  closeRecordFile(historyFile);
}
