/*
 * Checks the ranked list that insertRanked keeps, by feeding it made-up user records and reading
 * back which ids sit in its slots. Each table case clears one shared list for a key, inserts its
 * records in order and compares all eleven slots. The last byte of a record carries its id, so a
 * slot's owner can be told from that byte alone. A second test compares a stored record and an
 * empty slot byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bulletin/rankings.h"

// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {

files::UserRecord user(int id, int64_t key, RankKey which) {
  files::UserRecord r{};
  r.bytes[0] = 1;
  r.bytes[1] = static_cast<uint8_t>(id);  // name: one byte, the id
  r.bytes[1566] = static_cast<uint8_t>(id);
  // The offsets stand here on their own, as the host's layout gives them,
  // so that a wrong table in records.h fails this test.
  unsigned offset = which == kKeyU ? 409 : which == kKeyD ? 413 : 429;
  unsigned width = which == kKeyP ? 2 : 4;
  // The key is stored low byte first from its bit pattern, so -1 and 0xFFFFFFFF both become FF FF
  // FF FF, which the keyD case uses to show a signed reading.
  uint64_t v = static_cast<uint64_t>(key);
  for (unsigned i = 0; i < width; ++i) r.bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  return r;
}

// The ids in slots 1..11, 0 for an empty slot.
std::vector<int> ids(const RankList& list) {
  std::vector<int> out;
  for (int s = 1; s <= kRankSlots; ++s) out.push_back(rankSlot(list, s)[1566]);
  return out;
}

struct RankCase {
  const char* what;
  RankKey key;
  std::vector<int64_t> keys;  // record i + 1 has keys[i]
  std::vector<int> slots;     // ids in slots 1..11
};

// Once 200 is in, slot 10 holds key 20 and slot 11 the displaced 10. The later 15 beats that 10
// but not the 20, and enters neither slot.
const RankCase kRankCases[] = {
    {"ties keep file order", kKeyU, {5, 7, 5, 7}, {2, 4, 1, 3, 0, 0, 0, 0, 0, 0, 0}},
    {"zero and negative keys never rank", kKeyU, {0, -1, 3, -2147483647 - 1}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"keyD signed as well", kKeyD, {-5, 0xFFFFFFFF, 1}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"keyP unsigned: 65535 above 1", kKeyP, {1, 65535, 0}, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ten in falling order", kKeyU, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}},
    {"200 pushes 10 into slot 11, then 15 changes nothing",
     kKeyU,
     {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 200, 15},
     {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"slot 11 is the last pushed out, not the 11th best",
     kKeyU,
     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 5, 1000},
     {13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
    {"rising keys", kKeyP, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
};

TEST(InsertRanked, Cases) {
  for (const RankCase& c : kRankCases) {
    static RankList list;
    clearRankList(list, c.key);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      files::UserRecord r = user(static_cast<int>(i + 1), c.keys[i], c.key);
      insertRanked(list, r.bytes);
    }
    EXPECT_EQ(ids(list), c.slots) << c.what;
  }
}

TEST(InsertRanked, SlotsHoldWholeRecords) {
  static RankList list;
  clearRankList(list, kKeyU);
  files::UserRecord r = user(7, 9, kKeyU);
  // Bytes 500 to 1499 lie clear of the key at 409 to 412, so the record still ranks by 9.
  std::memset(r.bytes + 500, 0xAB, 1000);
  insertRanked(list, r.bytes);
  EXPECT_EQ(std::memcmp(rankSlot(list, 1), r.bytes, files::kUserRecordSize), 0);
  files::UserRecord zero{};
  EXPECT_EQ(std::memcmp(rankSlot(list, 2), zero.bytes, files::kUserRecordSize), 0) << "an empty slot is all zeros";
}

}  // namespace
