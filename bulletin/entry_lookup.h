// Code E: the pipeText of the first user, from record 0 on, whose name
// equals the upper-cased name of a recent caller. All ten callers are
// answered by one scan, ideally the ranking pass itself.
#pragma once

#include <cstdint>

#include "pstring.h"
#include "record_file.h"

// Before the ranking pass: learns the callers' names by looking ahead in
// "laston.dat", so that the pass can match them.
void prepareEntryLookup(const RecordFile& callers);

// Observer for the ranking pass.
void observeUserForEntries(const uint8_t* record);

// A step of its own after the callers are loaded: if the look ahead did
// not hold the callers that were then loaded, scans "Users.dat" for them.
void settleEntryLookup(RecordFile& users);

// The text for caller slot 1..10; empty when no user matches. Reads no file.
TextView entryText(int slot);
