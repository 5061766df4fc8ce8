/*
 * Builds three top-ten lists in one pass over the users, and loads the recent callers.
 * buildRankings clears the lists, then offers each record after the first to all three. A list
 * sorts indexes, not records: insertRanked shifts the indexes and copies the new record once, into
 * the store entry that fell off the end.
 */
#include "bulletin/rankings.h"

#include <cstring>

// The host's files are read and written through these.
using namespace files;

namespace bulletin {


void clearRankList(RankList& list, RankKey key) {
  std::memset(&list, 0, sizeof list);
  list.key = key;
  // order stays a permutation of the indexes, so no two slots ever share a store entry.
  for (int i = 0; i <= kRankSlots; ++i) list.order[i] = static_cast<uint8_t>(i);
}

int64_t keyOf(const uint8_t* record, RankKey key) {
  switch (key) {
    case kKeyU: return files::userKeyU(record);
    case kKeyD: return files::userKeyD(record);
    case kKeyP: return files::userKeyP(record);
  }
  return 0;
}

void insertRanked(RankList& list, const uint8_t* candidate) {
  // Empty slots have key 0, so a record whose key is 0 or less never enters.
  int64_t k = keyOf(candidate, list.key);
  // Keys do not increase down the list: below slot 10 nothing can change.
  if (k <= list.slotKey[10]) return;
  // With keys 50, 30, 30, a new 30 gets slot 4 and a new 40 gets slot 2. The test above makes the
  // search end by slot 10.
  int i = 1;
  while (list.slotKey[i] >= k) ++i;
  uint8_t freed = list.order[kRankSlots];  // the former slot 11 is lost
  for (int j = kRankSlots; j > i; --j) {
    list.order[j] = list.order[j - 1];
    list.slotKey[j] = list.slotKey[j - 1];
  }
  list.order[i] = freed;
  list.slotKey[i] = k;
  std::memcpy(list.store[freed].bytes, candidate, files::kUserRecordSize);
}

Failure buildRankings(RecordFile& users, RankList& listU, RankList& listD, RankList& listP, RecordObserver observer) {
  clearRankList(listU, kKeyU);
  clearRankList(listD, kKeyD);
  clearRankList(listP, kKeyP);
  RETURN_IF_FAILED(rewindRecordFile(users));
  // Record 0 is shown to the observer but ranked in no list.
  const uint8_t* record = readNextRecord(users);
  if (!record) return users.failure;
  if (observer.observe) observer.observe(observer.user, record);
  while (!atEndOfRecords(users)) {
    record = readNextRecord(users);
    if (!record) return users.failure;
    // Most records rank below slot 10 in all three lists: tested here, in line.
    if (files::userKeyU(record) > listU.slotKey[10]) insertRanked(listU, record);
    if (files::userKeyD(record) > listD.slotKey[10]) insertRanked(listD, record);
    if (files::userKeyP(record) > listP.slotKey[10]) insertRanked(listP, record);
    if (observer.observe) observer.observe(observer.user, record);
  }
  return kSucceeded;
}

Failure loadRecentCallers(RecordFile& callers, files::CallerRecord (&slots)[files::kRecentCallers + 1]) {
  for (int k = 1; k <= files::kRecentCallers; ++k) {
    const uint8_t* record = readNextRecord(callers);
    if (!record) return callers.failure;
    // Slot k holds record k - 1; slot 0 is left untouched.
    std::memcpy(slots[k].bytes, record, files::kCallerRecordSize);
  }
  return closeRecordFile(callers);
}

}  // namespace bulletin
