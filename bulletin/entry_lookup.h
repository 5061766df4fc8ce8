// Code E: the pipeText of the first user, from record 0 on, whose name
// equals the upper-cased name of a recent caller. All ten callers are
// answered by one scan, ideally the ranking pass itself.
#pragma once

#include <cstdint>

#include "pstring.h"

// Before the ranking pass: learns the callers' names by looking ahead in
// "laston.dat", so that the pass can match them.
void prepareEntryLookup();

// Observer for the ranking pass.
void observeUserForEntries(const uint8_t* record);

// The text for caller slot 1..10; empty when no user matches. If the look
// ahead did not hold the callers that were then loaded, scans "Users.dat".
TextView entryText(int slot);
