// A readable description of a host: one record a line, fields by name.
//
//   config systemDir="C:\\HOST\\" extraValue="" outputDir="out\\" templateDir="tpl\\"
//   user name="JOHN" textA="..." textB="..." pipeText="|07Hi" markChar=42 keyU=5 keyD=1 keyP=3
//   caller callerName="JOHN" callerTextC="Springfield" callerTextB="12:00" callerTextT="..."
//   history counterA=1 counterC=2 counterN=3 counterP=4 counterE=5 counterF=6 counterU=7 counterD=8
//
// Strings take \\ \" \r \n \e \xHH; a field left out is zero. byte@N=V sets
// byte N of the record to V (for length bytes beyond a field's room and
// other bytes that the host owns). Lines starting with # are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosttext {

struct FieldSpec {
  const char* name;
  enum Kind { kString, kByte, kU16, kS32 } kind;
  unsigned offset;
  unsigned room;  // for strings: bytes from the length byte to the next field
};

struct RecordKind {
  const char* keyword;
  const char* fileName;
  unsigned size;
  const FieldSpec* fields;
  unsigned fieldCount;
};

extern const RecordKind kUserKind, kCallerKind, kHistoryKind;

// The names of the four configuration values, in the file's order.
extern const char* const kConfigNames[4];

struct HostDescription {
  bool hasConfig = false;
  std::string config[4];
  std::vector<std::vector<uint8_t>> users, callers, history;
};

// Parses the description; on error returns false with a message naming the line.
// checkRooms: a string longer than its field's room (the characters that
// the programs read of it) is refused; without it, it is kept to the end of
// the record, for tests of what the programs make of such a field.
bool parseHost(const std::string& text, HostDescription& host, std::string& error, bool checkRooms = false);

// Parses one record line's fields (after the keyword) into bytes.
bool parseRecord(const RecordKind& kind, const std::string& fields, std::vector<uint8_t>& bytes, std::string& error,
                 bool checkRooms = false);

// One line that parseRecord reads back to the same bytes.
std::string describeRecord(const RecordKind& kind, const uint8_t* bytes);

std::string quoteBytes(const uint8_t* bytes, size_t length);

// The first of the files that writeHost would write that dir already
// holds (an entry of any kind), in held; "" when it holds none. False, with
// the reason, when a look fails.
bool heldFile(const HostDescription& host, const std::string& dir, std::string& held, std::string& error);

// Writes dir/data/{Users.dat,laston.dat,history.dat} and, with a config
// line, dir/top10.cfg.
bool writeHost(const HostDescription& host, const std::string& dir, std::string& error);

}  // namespace hosttext
