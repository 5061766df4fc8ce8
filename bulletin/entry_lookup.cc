#include "bulletin/entry_lookup.h"

#include <cstring>

#include "bulletin/rankings.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

namespace {

// The length and the last seven bytes of a name: most names that differ
// differ here, so whole names are compared only when the tags agree. A
// record's name is tagged for every user, so a long name is read with one
// load of its last eight bytes.
uint64_t nameTag(TextView name) {
  uint64_t tail = 0;
  if (name.length >= 8) {
    std::memcpy(&tail, name.chars + name.length - 8, 8);
    tail >>= 8;  // little-endian: the last seven bytes stay
  } else {
    for (int i = name.length - 1; i >= 0; --i) tail = (tail << 8) | name.chars[i];
  }
  return tail | (static_cast<uint64_t>(name.length) << 56);
}

// A found slot's tag matches no name again.
constexpr uint64_t kFoundTag = ~uint64_t{0} >> 8;

void setKeys(EntryLookup& lookup, const uint8_t* callers) {
  lookup.remaining = files::kRecentCallers;
  for (int k = 1; k <= files::kRecentCallers; ++k) {
    lookup.key[k] = upperString(files::callerName(callers + static_cast<size_t>(k - 1) * files::kCallerRecordSize));
    lookup.keyTag[k] = nameTag(view(lookup.key[k]));
    lookup.found[k] = false;
    clearString(lookup.answers[k]);
  }
}

void matchRecord(EntryLookup& lookup, const uint8_t* record) {
  TextView name = files::userName(record);
  uint64_t tag = nameTag(name);
  bool any = false;
  for (int k = 1; k <= files::kRecentCallers; ++k) any |= lookup.keyTag[k] == tag;
  if (!any) return;
  for (int k = 1; k <= files::kRecentCallers; ++k) {
    if (lookup.found[k] || lookup.keyTag[k] != tag || !sameText(name, view(lookup.key[k]))) continue;
    lookup.found[k] = true;
    lookup.keyTag[k] = kFoundTag;
    TextView pipe = files::userPipeText(record);
    appendBytes(lookup.answers[k], pipe.chars, pipe.length);
    --lookup.remaining;
  }
}

Failure scanUsers(EntryLookup& lookup, RecordFile& users) {
  RETURN_IF_FAILED(rewindRecordFile(users));
  do {
    const uint8_t* record = readNextRecord(users);
    if (!record) return users.failure;
    matchRecord(lookup, record);
  } while (lookup.remaining > 0 && !atEndOfRecords(users));
  return kSucceeded;
}

}  // namespace

void prepareEntryLookup(EntryLookup& lookup, const RecordFile& callers, PString* answers) {
  lookup.answers = answers;
  for (int k = 1; k <= files::kRecentCallers; ++k) clearString(answers[k]);
  uint8_t ahead[files::kRecentCallers * files::kCallerRecordSize];
  size_t got = peekFromStart(callers, ahead, sizeof ahead);
  lookup.prepared = got == sizeof ahead;
  if (lookup.prepared) setKeys(lookup, ahead);
}

void observeUserForEntries(void* state, const uint8_t* record) {
  EntryLookup& lookup = *static_cast<EntryLookup*>(state);
  if (lookup.prepared && lookup.remaining > 0) matchRecord(lookup, record);
}

Failure settleEntryLookup(EntryLookup& lookup, RecordFile& users, const files::CallerRecord (&callers)[files::kRecentCallers + 1]) {
  bool same = lookup.prepared;
  for (int k = 1; same && k <= files::kRecentCallers; ++k)
    same = sameString(lookup.key[k], upperString(files::callerName(callers[k].bytes)));
  if (same) return kSucceeded;
  setKeys(lookup, callers[1].bytes);
  return scanUsers(lookup, users);
}

}  // namespace bulletin
