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

#include "files/output_file.h"

namespace tools {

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

// One line of a description, parsed: a record of a kind (its bytes in
// record), a config line (its values set in config), or nothing (a blank
// line or a comment). False, with why, when it cannot be parsed.
struct ParsedLine {
  const RecordKind* kind;  // the record's, or null
  bool isConfig;
};
bool parseLine(const std::string& line, ParsedLine& parsed, std::vector<uint8_t>& record, std::string (&config)[4],
               std::string& why, bool checkRooms = false);

// A host's files written as they are described, a record at a time: a new
// file for each host file, begun before the first record and put in place
// only by finishHost, after every check; abandoned, no old file changes.
// The outputs are known to the program's stop, which removes what is not
// complete. Made once by the program's top (makeRunStorage) and handed down.
struct HostWriter {
  files::OutputFile records[3];  // Users.dat, laston.dat, history.dat
  files::OutputFile config;      // top10.cfg, with a config line
  int64_t counts[3];             // records written of each
};

// The first of dir's host files (data/*.dat, and top10.cfg when withConfig)
// that it already holds (an entry of any kind), in held; "" when it holds
// none. False, with the reason, when a look fails.
bool heldFile(const std::string& dir, bool withConfig, std::string& held, std::string& error);

// Makes dir and dir/data when missing, and begins the three record files.
bool beginHost(HostWriter& w, const std::string& dir, std::string& error);
// One record of its kind.
void addRecord(HostWriter& w, const RecordKind& kind, const std::vector<uint8_t>& record);
// Writes top10.cfg when config is given, then puts every file in its place.
bool finishHost(HostWriter& w, const std::string& dir, const std::string (*config)[4], std::string& error);
// Removes every new file begun.
void abandonHost(HostWriter& w);

// Writes dir/data/{Users.dat,laston.dat,history.dat} and, with a config
// line, dir/top10.cfg, over what is there.
bool writeHost(const HostDescription& host, const std::string& dir, std::string& error);

}  // namespace tools
