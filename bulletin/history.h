// Totals of the history counters over all of "history.dat", and its last record.
#pragma once

#include <cstdint>

#include "files/config.h"
#include "files/records.h"
#include "files/record_file.h"

namespace bulletin {

// Sums of unsigned 16-bit counters: kept in 64 bits, never negative.
struct HistoryTotals {
  uint64_t totalP, totalE, totalN, totalC, totalF, totalA, totalU, totalD;
  HistoryRecord newest;
};

// The history codes' letters, each with its counter and its total: the
// one table that sumHistory and the bulletin's T and C codes use.
struct HistoryCode {
  uint8_t letter;
  HistoryCounter counter;
  uint64_t HistoryTotals::*total;
};

inline constexpr HistoryCode kHistoryCodes[] = {
    {'P', kCounterP, &HistoryTotals::totalP}, {'E', kCounterE, &HistoryTotals::totalE},
    {'N', kCounterN, &HistoryTotals::totalN}, {'C', kCounterC, &HistoryTotals::totalC},
    {'F', kCounterF, &HistoryTotals::totalF}, {'A', kCounterA, &HistoryTotals::totalA},
    {'U', kCounterU, &HistoryTotals::totalU}, {'D', kCounterD, &HistoryTotals::totalD},
};

// The code for a letter, or null.
inline const HistoryCode* historyCodeFor(uint8_t letter) {
  for (const HistoryCode& c : kHistoryCodes)
    if (c.letter == letter) return &c;
  return nullptr;
}

// Opens "history.dat" under the system directory, sums all its records
// into totals, closes it.
// The totals of "history.dat", read through historyFile, open only while
// this step runs.
Failure sumHistory(const Config& config, HistoryTotals& totals, files::RecordFile& historyFile);

}  // namespace bulletin
