// The host's records as byte arrays, read through little-endian accessors
// at the host's offsets. A string field whose length byte reaches beyond
// its room is cut to the room, so nothing outside the record is read.
//
// The letters in the field names are those of the template codes that
// show them: keyU, keyD and keyP order the rankings that codes U, D and P
// show (and N, H and A their names); textA and textB fill the user list's
// placeholders FCh and FBh; callerTextC, callerTextB and callerTextT are
// codes C, B and T of a recent caller; the counters A, C, N, P, E, F, U
// and D are the T and C codes of the history (TA, CA, ...).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pstring.h"
#include "files/record_file.h"
#include "common/slack.h"

namespace files {

// The folder of the host files under systemDir, in the host's spelling,
// and as a Linux path takes it (the host tools' DIR/data).
constexpr const char* kDataFolder = "data\\";
constexpr const char* kDataFolderName = "data";

// Each host file, its name under systemDir + "data\" and its record size.
constexpr const char* kUsersFileName = "Users.dat";
constexpr const char* kCallersFileName = "laston.dat";
constexpr const char* kHistoryFileName = "history.dat";
constexpr uint32_t kUserRecordSize = 1567;
constexpr uint32_t kCallerRecordSize = 92;
// The callers a run reads from the start of "laston.dat".
constexpr int kRecentCallers = 10;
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
// Every record is read whole from one block of its file.
static_assert(files::kRecordBlock >= kUserRecordSize, "a record block must hold a user record (RECORD_BLOCK_KIB)");
static_assert(sizeof(CallerRecord) == kCallerRecordSize);
static_assert(sizeof(HistoryRecord) == kHistoryRecordSize);

// The little-endian numbers of the host files.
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

// Where each field is: its offset and its room, the bytes up to the next
// used field (a string's length byte included). The one table of the
// layout: the accessors below and the host description tools use it.
struct FieldPlace {
  unsigned offset, room;
};

namespace user_field {
inline constexpr FieldPlace kName{0, 126}, kTextA{126, 40}, kTextB{166, 114}, kPipeText{280, 124};
inline constexpr FieldPlace kMarkChar{404, 1}, kKeyU{409, 4}, kKeyD{413, 4}, kKeyP{429, 2};
}  // namespace user_field

namespace caller_field {
inline constexpr FieldPlace kName{4, 39}, kTextC{43, 31}, kTextB{74, 6}, kTextT{80, 12};
}  // namespace caller_field

// The user list copies a user's string fields in 16-byte steps, reading up
// to kShortCopySlack - 1 bytes past a value: every such field must end at
// least that far before the record does.
constexpr bool roomBehind(FieldPlace f, uint32_t recordSize) { return f.offset + f.room + kShortCopySlack <= recordSize; }
static_assert(roomBehind(user_field::kName, kUserRecordSize) && roomBehind(user_field::kTextA, kUserRecordSize) &&
              roomBehind(user_field::kTextB, kUserRecordSize) && roomBehind(user_field::kPipeText, kUserRecordSize));

inline TextView stringField(const uint8_t* record, FieldPlace f) { return stringField(record, f.offset, f.room); }

// UserRecord fields.
inline TextView userName(const uint8_t* r) { return stringField(r, user_field::kName); }
inline TextView userTextA(const uint8_t* r) { return stringField(r, user_field::kTextA); }
inline TextView userTextB(const uint8_t* r) { return stringField(r, user_field::kTextB); }
inline TextView userPipeText(const uint8_t* r) { return stringField(r, user_field::kPipeText); }
inline uint8_t userMarkChar(const uint8_t* r) { return r[user_field::kMarkChar.offset]; }
inline int32_t userKeyU(const uint8_t* r) { return readS32(r + user_field::kKeyU.offset); }
inline int32_t userKeyD(const uint8_t* r) { return readS32(r + user_field::kKeyD.offset); }
inline uint16_t userKeyP(const uint8_t* r) { return readU16(r + user_field::kKeyP.offset); }

// CallerRecord fields.
inline TextView callerName(const uint8_t* r) { return stringField(r, caller_field::kName); }
inline TextView callerTextC(const uint8_t* r) { return stringField(r, caller_field::kTextC); }
inline TextView callerTextB(const uint8_t* r) { return stringField(r, caller_field::kTextB); }
inline TextView callerTextT(const uint8_t* r) { return stringField(r, caller_field::kTextT); }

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

}  // namespace files
