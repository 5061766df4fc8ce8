// The host's records as byte arrays, read through little-endian accessors
// at the host's offsets. A string field whose length byte reaches beyond
// its room is cut to the room, so nothing outside the record is read.
#pragma once

#include <cstdint>

#include "pstring.h"

constexpr uint32_t kUserRecordSize = 1567;
constexpr uint32_t kCallerRecordSize = 92;
constexpr uint32_t kHistoryRecordSize = 45;

struct UserRecord {
  uint8_t bytes[kUserRecordSize];
};
struct CallerRecord {
  uint8_t bytes[kCallerRecordSize];
};
struct HistoryRecord {
  uint8_t bytes[kHistoryRecordSize];
};

static_assert(sizeof(UserRecord) == kUserRecordSize);
static_assert(sizeof(CallerRecord) == kCallerRecordSize);
static_assert(sizeof(HistoryRecord) == kHistoryRecordSize);

inline uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline int32_t readS32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

// room counts the length byte, so at most room - 1 characters.
inline TextView stringField(const uint8_t* record, unsigned offset, unsigned room) {
  uint8_t length = record[offset];
  if (length > room - 1) length = static_cast<uint8_t>(room - 1);
  return TextView{record + offset + 1, length};
}

// UserRecord fields.
inline TextView userName(const uint8_t* r) { return stringField(r, 0, 126); }
inline TextView userTextA(const uint8_t* r) { return stringField(r, 126, 40); }
inline TextView userTextB(const uint8_t* r) { return stringField(r, 166, 114); }
inline TextView userPipeText(const uint8_t* r) { return stringField(r, 280, 124); }
inline uint8_t userMarkChar(const uint8_t* r) { return r[404]; }
inline int32_t userKeyU(const uint8_t* r) { return readS32(r + 409); }
inline int32_t userKeyD(const uint8_t* r) { return readS32(r + 413); }
inline uint16_t userKeyP(const uint8_t* r) { return readU16(r + 429); }

// CallerRecord fields.
inline TextView callerName(const uint8_t* r) { return stringField(r, 4, 39); }
inline TextView callerTextC(const uint8_t* r) { return stringField(r, 43, 31); }
inline TextView callerTextB(const uint8_t* r) { return stringField(r, 74, 6); }
inline TextView callerTextT(const uint8_t* r) { return stringField(r, 80, 12); }

// HistoryRecord counters.
enum HistoryCounter : unsigned {
  kCounterA = 19,
  kCounterC = 21,
  kCounterN = 23,
  kCounterP = 25,
  kCounterE = 27,
  kCounterF = 29,
  kCounterU = 33,
  kCounterD = 35,
};

inline uint16_t historyCounter(const uint8_t* r, HistoryCounter c) { return readU16(r + c); }
