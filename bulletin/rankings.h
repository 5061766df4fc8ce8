// Three top-ten rankings of the users and the ten recent callers.
#pragma once

#include <cstdint>

#include "files/record_file.h"
#include "files/records.h"

namespace bulletin {

constexpr int kRankSlots = 11;  // slots 1..10 rank; slot 11 holds the last pushed out

enum RankKey { kKeyU, kKeyD, kKeyP };

// Slots hold whole records. Moving a slot down moves an index, not 1567
// bytes, so a file in rising key order costs one copy per record.
struct RankList {
  RankKey key;
  uint8_t order[kRankSlots + 1];       // slot -> index into store
  int64_t slotKey[kRankSlots + 1];     // key of each slot, 0 when empty
  files::UserRecord store[kRankSlots + 1];
};

// Called for every record that the ranking pass reads, record 0 included
// (so that code E can be answered from the same pass); observe may be null.
struct RecordObserver {
  void (*observe)(void* user, const uint8_t* record);
  void* user;
};

void clearRankList(RankList& list, RankKey key);

// The slot's record (all zeros when empty); slot 1..11.
inline const uint8_t* rankSlot(const RankList& list, int slot) { return list.store[list.order[slot]].bytes; }

int64_t keyOf(const uint8_t* record, RankKey key);

// Places the candidate into the first slot whose key is strictly less
// than its key, pushing the rest down; ties keep file order.
void insertRanked(RankList& list, const uint8_t* candidate);

// One pass over "Users.dat" feeds all three lists.
Failure buildRankings(files::RecordFile& users, RankList& listU, RankList& listD, RankList& listP, RecordObserver observer);

// The first ten records of "laston.dat" into slots 1..10; closes it.
Failure loadRecentCallers(files::RecordFile& callers, files::CallerRecord (&slots)[files::kRecentCallers + 1]);

}  // namespace bulletin
