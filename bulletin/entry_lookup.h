// Code E: the pipeText of the first user, from record 0 on, whose name
// equals the upper-cased name of a recent caller. All ten callers are
// answered by one scan, ideally the ranking pass itself.
#pragma once

#include <cstdint>

#include "common/pstring.h"
#include "bulletin/rankings.h"
#include "files/record_file.h"

namespace bulletin {

// The state of one lookup: the callers' names and what is found for them.
// The answers go to the caller's table of texts, slots 1..10.
struct EntryLookup {
  bool prepared;  // keys came from the look ahead
  int remaining;  // slots not yet found
  PString key[files::kRecentCallers + 1];
  uint64_t keyTag[files::kRecentCallers + 1];
  bool found[files::kRecentCallers + 1];
  PString* answers;  // [kRecentCallers + 1]; empty for a caller no user matches
};

// Before the ranking pass: learns the callers' names by looking ahead in
// "laston.dat", so that the pass can match them.
void prepareEntryLookup(EntryLookup& lookup, const files::RecordFile& callers, PString* answers);

// The ranking pass's observer: lookup is the EntryLookup.
void observeUserForEntries(void* lookup, const uint8_t* record);

// A step of its own after the callers are loaded: if the look ahead did
// not hold the callers that were then loaded, scans "Users.dat" for them.
Failure settleEntryLookup(EntryLookup& lookup, files::RecordFile& users, const files::CallerRecord (&callers)[files::kRecentCallers + 1]);

}  // namespace bulletin
