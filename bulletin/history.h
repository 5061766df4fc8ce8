// Totals of the history counters over all of "history.dat", and its last record.
#pragma once

#include <cstdint>

#include "config.h"
#include "records.h"

// Sums of unsigned 16-bit counters: kept in 64 bits, never negative.
struct HistoryTotals {
  uint64_t totalP, totalE, totalN, totalC, totalF, totalA, totalU, totalD;
  HistoryRecord newest;
};

// Filled by sumHistory; only read afterwards.
extern HistoryTotals historyTotals;

// Opens "history.dat" under the system directory, sums all its records, closes it.
void sumHistory(const Config& config);
