/*
 * Turns a kind of refusal or failure into the sentence that tells the user what to do next. A
 * constant table pairs each case with a description and a template, and nextStep copies the chosen
 * template into the caller's buffer, filling in words in braces from the caller's values. A word
 * without a value comes out as a capitalised placeholder, so the same templates also read well
 * with no values at all. Nothing is allocated and no state is kept between calls.
 */
#include "platform/advice.h"

#include <cstring>

namespace platform {

// nextStep finds a row by its position and never compares the Case stored in it. The rows must
// therefore stand in the order of the enumerators' values, from 0 and without gaps; a row put in
// elsewhere would give other cases the wrong advice.
const Advice kAdvice[] = {
    {Case::kPlantedConfig, "a top10.cfg of one account in a folder of another's",
     "rm {folder}/top10.cfg (it is {owner}'s, in the directory of {account}), and let {account} write its own"},
    {Case::kFolderOpenToAll, "an account's top10.cfg in a folder that every account may write",
     "chmod o-w {folder} (or chmod +t)"},
    {Case::kRootsFolderOpenToAll, "root's own top10.cfg in a folder that every account may write, sticky or not",
     "chmod o-w {folder}"},
    {Case::kFolderOpenToGroup, "a folder that a group other than the owner's own private group may write",
     "chmod g-w {folder}"},
    {Case::kRootsFileWritable, "root's own top10.cfg that another account may write", "chmod go-w {file}"},
    {Case::kOwnerWithoutAccount, "a top10.cfg whose owner has no account",
     "give {file} to the board's account (chown ACCOUNT {file})"},
    {Case::kLinkedInput, "an input with a second link, to a run that stays root",
     "remove the other link, or copy the file"},
    {Case::kLinkedInPlace, "an output with a second link that a run as root would write in place",
     "remove the other link, or let a new file take its place"},
    {Case::kStreamNotTheAccounts,
     "a standard stream named in top10.cfg that the account a root run took on could not open itself",
     "name a file that the account may use, or start the run as the account"},
    {Case::kNoConfig, "no top10.cfg in the current folder",
     "run the program in the board's directory, or start a trial board from the example in a new folder: "
     "bulletin-mkhost {examples}/host.txt ~/trial-board"},
    {Case::kConfigLineFeeds, "a top10.cfg whose lines end in LF alone, so that its values hold line breaks",
     "its lines must end in CR LF: save it again with bulletin-setup"},
    {Case::kFolderWithoutBackslash, "a folder value without its closing backslash",
     "{value} is a folder: end line {line} of top10.cfg with a backslash"},
    {Case::kSystemFolderWrong, "a host file missing in the system folder",
     "line 1 of top10.cfg names the system folder ({value}): fix it with bulletin-setup, key 1"},
    {Case::kTemplateMissing, "a template missing in the template folder",
     "line 4 of top10.cfg names the template folder ({value}): copy the template from {examples}/templates, or "
     "fix line 4 with bulletin-setup, key 4"},
    {Case::kOutputFolderMissing, "an output folder that is missing",
     "line 3 of top10.cfg names the output folder ({value}): mkdir {folder}, or fix line 3 with bulletin-setup, "
     "key 3"},
    {Case::kOutputFolderClosed, "an output folder that the run may not write",
     "{folder} belongs to {owner} (mode {mode}): chmod u+w {folder}, or chown it to the account that runs bulletin"},
    {Case::kShortRecord, "a host file that ends inside a record",
     "write the host's files again, or look at record {record} with bulletin-dumphost"},
    {Case::kNoMenu, "no install.ans, the menu that bulletin-setup draws, in its folder",
     "copy the example's, {examples}/install.ans"},
    {Case::kNoConsoleFont, "no console font for bulletin-render --png",
     "install Debian's console-data, or name a PSF font with --font FILE"},
};
const size_t kAdviceCount = sizeof kAdvice / sizeof kAdvice[0];

// Needs no error path: text that does not fit is cut. With kRootsFileWritable and file "top10.cfg"
// the result is "chmod go-w top10.cfg"; with file null it is "chmod go-w FILE".
void nextStep(Case which, const StepWords& w, char* out, size_t room) {
  struct Token {
    const char* name;
    const char* value;
    const char* shown;  // in the manual
  } tokens[] = {{"{folder}", w.folder, "FOLDER"}, {"{file}", w.file, "FILE"},
                {"{owner}", w.owner, "OWNER"},    {"{account}", w.account, "ACCOUNT"},
                {"{value}", w.value, "VALUE"},    {"{line}", w.line, "LINE"},
                {"{mode}", w.mode, "MODE"},       {"{record}", w.record, "RECORD"},
                {"{examples}", w.examples, "EXAMPLES"}};
  const char* text = kAdvice[static_cast<size_t>(which)].next;
  size_t used = 0;
  auto put = [&](const char* s, size_t n) {
    // Keeps one byte free for the terminator: a room of 8 takes 7 characters. Written as used + 1
    // < room, the test also holds for a room of 0, where room - 1 would wrap around.
    for (size_t i = 0; i < n && used + 1 < room; ++i) out[used++] = s[i];
  };
  while (*text) {
    const Token* token = nullptr;
    // The closing brace is part of each name, so at most one can match here and the order of the
    // tokens does not matter.
    for (const Token& t : tokens)
      if (std::strncmp(text, t.name, std::strlen(t.name)) == 0) token = &t;
    // A brace that opens no known word is copied as it stands.
    if (!token) {
      put(text++, 1);
      continue;
    }
    // Only null selects the placeholder; an empty string counts as a value and adds nothing.
    const char* value = token->value ? token->value : token->shown;
    put(value, std::strlen(value));
    // Steps over the word in the template, not over the inserted value, so braces inside a value
    // are never expanded.
    text += std::strlen(token->name);
  }
  if (room) out[used] = '\0';
}

}  // namespace platform
