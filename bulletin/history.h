// Totals of the history counters over all of "history.dat", and its last record.
#pragma once

#include <cstdint>

#include "records.h"

// Sums of unsigned 16-bit counters: kept in 64 bits, never negative.
struct HistoryTotals {
  uint64_t totalP, totalE, totalN, totalC, totalF, totalA, totalU, totalD;
  HistoryRecord newest;
};

extern HistoryTotals historyTotals;

void sumHistory();
