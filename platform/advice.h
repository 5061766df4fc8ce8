// The refusals of root's trust and what to do about each: one table, which
// the reasons take their next step from and bulletin(1) lists (a test
// holds the manual to it). A next step names what it acts on by tokens:
// {folder}, {file}, {owner} (the file's owner), {account} (the folder's).
#pragma once

#include <cstddef>

namespace platform {

enum class Refusal {
  kPlantedConfig,       // one account's top10.cfg in another account's folder
  kFolderOpenToAll,     // another account's top10.cfg in a folder every account may write
  kRootsFolderOpenToAll,  // root's own top10.cfg in a folder every account may write, sticky or not
  kFolderOpenToGroup,   // a group that is not the owner's own may write the folder
  kRootsFileWritable,   // root's own top10.cfg that another account may write
  kOwnerWithoutAccount, // top10.cfg of a uid with no account
  kLinkedInput,         // an input with a second link, to a run that stays root
  kLinkedInPlace,       // an output with a second link written in place by root
  kStreamNotTheAccounts,  // a standard stream named after the take-on, not the account's
};

struct Advice {
  Refusal refusal;
  const char* when;  // the case, as bulletin(1) lists it
  const char* next;  // what to do, with its tokens
};

// Every row, in the order of Refusal.
extern const Advice kAdvice[];
extern const size_t kAdviceCount;

// The next step of refusal with its tokens filled in (null: the token's
// word in capitals, as the manual shows it), into out.
void nextStep(Refusal refusal, const char* folder, const char* file, const char* owner, const char* account,
              char* out, size_t room);

}  // namespace platform
