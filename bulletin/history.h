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
  files::HistoryRecord newest;
};

// The history codes' letters, each with its counter and its total: the
// one table that sumHistory and the bulletin's T and C codes use.
struct HistoryCode {
  uint8_t letter;
  files::HistoryCounter counter;
  uint64_t HistoryTotals::*total;
};

inline constexpr HistoryCode kHistoryCodes[] = {
    {'P', files::kCounterP, &HistoryTotals::totalP}, {'E', files::kCounterE, &HistoryTotals::totalE},
    {'N', files::kCounterN, &HistoryTotals::totalN}, {'C', files::kCounterC, &HistoryTotals::totalC},
    {'F', files::kCounterF, &HistoryTotals::totalF}, {'A', files::kCounterA, &HistoryTotals::totalA},
    {'U', files::kCounterU, &HistoryTotals::totalU}, {'D', files::kCounterD, &HistoryTotals::totalD},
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
Failure sumHistory(const files::Config& config, HistoryTotals& totals, files::RecordFile& historyFile);

}  // namespace bulletin
