// The reasons an operator meets and what to do about each: one table, which
// the reasons take their next step from, and which bulletin(1) and the
// README's "When something fails" follow (tests hold both to it). A next
// step names what it acts on by tokens: {folder}, {file}, {owner} (the
// file's owner), {account} (the folder's), {value} (a value of top10.cfg),
// {line} (its line), {mode}, {record}, {examples} (the installed example
// board).
#pragma once

#include <cstddef>

namespace platform {

enum class Case {
  // Refusals of a run as root (error 5).
  kPlantedConfig,          // one account's top10.cfg in another account's folder
  kFolderOpenToAll,        // another account's top10.cfg in a folder every account may write
  kRootsFolderOpenToAll,   // root's own top10.cfg in a folder every account may write, sticky or not
  kFolderOpenToGroup,      // a group that is not the owner's own may write the folder
  kRootsFileWritable,      // root's own top10.cfg that another account may write
  kOwnerWithoutAccount,    // top10.cfg of a uid with no account
  kLinkedInput,            // an input with a second link, to a run that stays root
  kLinkedInPlace,          // an output with a second link written in place by root
  kStreamNotTheAccounts,   // a standard stream named after the take-on, not the account's
  // What a board's files and values get wrong.
  kNoConfig,               // no top10.cfg here
  kConfigLineFeeds,        // top10.cfg's lines end in LF alone
  kFolderWithoutBackslash, // a folder value without its closing backslash
  kSystemFolderWrong,      // a host file missing where line 1 says
  kTemplateMissing,        // a template missing in the template folder
  kOutputFolderMissing,    // the output folder is missing
  kOutputFolderClosed,     // the output folder does not let the run write
  kShortRecord,            // a host file that ends inside a record
  kNoMenu,                 // no install.ans for bulletin-setup
  kNoConsoleFont,          // no console font for bulletin-render --png
};

struct Advice {
  Case which;
  const char* when;  // the case, as bulletin(1) lists it
  const char* next;  // what to do, with its tokens
};

// Every row, in the order of Case.
extern const Advice kAdvice[];
extern const size_t kAdviceCount;

// What fills a next step's tokens; null leaves a token's word in capitals,
// as the manual shows it.
struct StepWords {
  const char* folder = nullptr;
  const char* file = nullptr;
  const char* owner = nullptr;
  const char* account = nullptr;
  const char* value = nullptr;
  const char* line = nullptr;
  const char* mode = nullptr;
  const char* record = nullptr;
  const char* examples = nullptr;
};

// The next step of which with its tokens filled in, into out.
void nextStep(Case which, const StepWords& words, char* out, size_t room);

}  // namespace platform
