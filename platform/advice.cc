#include "platform/advice.h"

#include <cstring>

namespace platform {

const Advice kAdvice[] = {
    {Refusal::kPlantedConfig, "a top10.cfg of one account in a folder of another's",
     "rm {folder}/top10.cfg (it is {owner}'s, in the directory of {account}), and let {account} write its own"},
    {Refusal::kFolderOpenToAll, "an account's top10.cfg in a folder that every account may write",
     "chmod o-w {folder} (or chmod +t)"},
    {Refusal::kRootsFolderOpenToAll, "root's own top10.cfg in a folder that every account may write, sticky or not",
     "chmod o-w {folder}"},
    {Refusal::kFolderOpenToGroup, "a folder that a group other than the owner's own private group may write",
     "chmod g-w {folder}"},
    {Refusal::kRootsFileWritable, "root's own top10.cfg that another account may write", "chmod go-w {file}"},
    {Refusal::kOwnerWithoutAccount, "a top10.cfg whose owner has no account",
     "give {file} to the board's account (chown ACCOUNT {file})"},
    {Refusal::kLinkedInput, "an input with a second link, to a run that stays root",
     "remove the other link, or copy the file"},
    {Refusal::kLinkedInPlace, "an output with a second link that a run as root would write in place",
     "remove the other link, or let a new file take its place"},
    {Refusal::kStreamNotTheAccounts,
     "a standard stream named in top10.cfg that the account a root run took on could not open itself",
     "name a file that the account may use, or start the run as the account"},
};
const size_t kAdviceCount = sizeof kAdvice / sizeof kAdvice[0];

void nextStep(Refusal refusal, const char* folder, const char* file, const char* owner, const char* account,
              char* out, size_t room) {
  struct Token {
    const char* name;
    const char* value;
    const char* shown;  // in the manual
  } tokens[] = {{"{folder}", folder, "FOLDER"},
                {"{file}", file, "FILE"},
                {"{owner}", owner, "OWNER"},
                {"{account}", account, "ACCOUNT"}};
  const char* text = kAdvice[static_cast<size_t>(refusal)].next;
  size_t used = 0;
  auto put = [&](const char* s, size_t n) {
    for (size_t i = 0; i < n && used + 1 < room; ++i) out[used++] = s[i];
  };
  while (*text) {
    const Token* token = nullptr;
    for (const Token& t : tokens)
      if (std::strncmp(text, t.name, std::strlen(t.name)) == 0) token = &t;
    if (!token) {
      put(text++, 1);
      continue;
    }
    const char* value = token->value ? token->value : token->shown;
    put(value, std::strlen(value));
    text += std::strlen(token->name);
  }
  if (room) out[used] = '\0';
}

}  // namespace platform
