/*
 * Chooses the advice added to a failure on a composed name. sayNextStep tests the causes in a
 * fixed order: a name that was cut, a configuration with bare line feeds, a folder value without
 * its backslash, and last, in ownStep, what fits the value the name came from. The first that fits
 * is the only one added. The advice goes into the reason that diagnostic holds, so sayNextStep
 * must run while that reason still belongs to this failure.
 */
#include "bulletin/next_steps.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "bulletin/cut_names.h"
#include "common/diagnostic.h"
#include "common/path.h"
#include "platform/account.h"
#include "platform/advice.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/program_info.h"

namespace bulletin {

namespace {

struct Value {
  const PString* value;
  const char* line;  // its line in top10.cfg
};

Value valueOf(const files::Config& config, Composed from) {
  switch (from) {
    case Composed::kHostFile: return {&config.systemDir, "1"};
    case Composed::kTemplate: return {&config.templateDir, "4"};
    case Composed::kOutput: break;
  }
  return {&config.outputDir, "3"};
}

void quotedValue(const PString& value, char* out, size_t room) {
  char text[256];
  // The length bounds the copy, since chars is not relied on to end in a zero.
  std::snprintf(text, sizeof text, "%.*s", value.length, reinterpret_cast<const char*>(value.chars));
  diagnostic::quoteName(text, out, room);
}

// The step for the value's own line, or false when none fits f; composed
// is the name that failed.
bool ownStep(Failure f, Composed from, const PString& composed, const char* shown, char* next, size_t room) {
  bool missing = f.number == kFileNotFound || f.number == kPathNotFound;
  // A host file missing in a data folder that is there is the host's
  // doing; a data folder missing is line 1's.
  if (from == Composed::kHostFile && f.number == kPathNotFound) {
    platform::nextStep(platform::Case::kSystemFolderWrong, {.value = shown}, next, room);
    return true;
  }
  if (from == Composed::kTemplate && missing) {
    platform::nextStep(platform::Case::kTemplateMissing, {.value = shown, .examples = platform::examplesDirectory()},
                       next, room);
    return true;
  }
  // A host file missing inside its folder, or a template to which access was denied, gets no step
  // here.
  if (from != Composed::kOutput) return false;
  char folder[platform::kLinuxPathMax];
  platform::slashPath(holdingFolder(composed), folder);
  // An empty folder means the current directory, shown as a dot.
  if (!folder[0]) std::snprintf(folder, sizeof folder, "%s", ".");
  char quotedFolder[2 * platform::kLinuxPathMax];
  diagnostic::quote(folder, quotedFolder, sizeof quotedFolder);
  if (f.number == kPathNotFound) {
    platform::nextStep(platform::Case::kOutputFolderMissing, {.folder = quotedFolder, .value = shown}, next, room);
    return true;
  }
  uint32_t owner = 0, mode = 0;
  // Only a refusal noted as EACCES is blamed on the folder's permissions, and only when its owner
  // and mode can be read.
  if (f.number != kAccessDenied || diagnostic::notedErrno() != EACCES ||
      !platform::ownerAndMode(folder, &owner, &mode))
    return false;
  char account[300], modeText[8];
  platform::describeAccount(owner, account, sizeof account);
  // The mask drops the file type bits: 040755 is shown as 0755.
  std::snprintf(modeText, sizeof modeText, "%04o", static_cast<unsigned>(mode & 07777));
  platform::nextStep(platform::Case::kOutputFolderClosed, {.folder = quotedFolder, .owner = account, .mode = modeText},
                     next, room);
  return true;
}

}  // namespace

// False for an empty value, for one that already ends in either slash, and when the path leads to
// anything but a folder.
bool namesFolderWithoutBackslash(const PString& value) {
  if (value.length == 0) return false;
  uint8_t last = value.chars[value.length - 1];
  if (last == '\\' || last == '/') return false;
  char path[platform::kLinuxPathMax];
  platform::slashPath(value, path);
  // A look that notes nothing: the failure being explained keeps its reason.
  uint32_t owner = 0, mode = 0;
  return platform::ownerAndMode(path, &owner, &mode) && S_ISDIR(mode);
}

Failure sayNextStep(Failure f, const files::Config& config, Composed from, const PString& dir, TextView name) {
  if (!failed(f)) return f;
  Value v = valueOf(config, from);
  if (composedNameIsCut(dir, name)) return sayIfCut(f, dir, name);
  if (f.number != kFileNotFound && f.number != kPathNotFound && f.number != kAccessDenied) return f;
  char shown[600], next[2 * platform::kLinuxPathMax + 800];
  quotedValue(*v.value, shown, sizeof shown);
  // Past the test above, what is not missing was denied, and the first two steps below do not
  // apply to that.
  bool missing = f.number != kAccessDenied;
  if (config.lineFeeds && missing) {
    platform::nextStep(platform::Case::kConfigLineFeeds, {}, next, sizeof next);
  } else if (missing && namesFolderWithoutBackslash(*v.value)) {
    platform::nextStep(platform::Case::kFolderWithoutBackslash, {.value = shown, .line = v.line}, next, sizeof next);
  } else if (!ownStep(f, from, composePath(dir, name), shown, next, sizeof next)) {
    // Nothing fits, so the reason stays as it was.
    return f;
  }
  diagnostic::addToReason(next);
  return f;
}

Failure openTemplate(files::TextReader& in, const files::Config& config, TextView name) {
  return sayNextStep(files::openText(in, composePath(config.templateDir, name)), config, Composed::kTemplate,
                     config.templateDir, name);
}

}  // namespace bulletin
