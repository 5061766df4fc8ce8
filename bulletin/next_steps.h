// What to do about a failure on a name that a run composed from a folder
// value of top10.cfg and a name: the step of platform/advice.h that fits
// it, added to its reason (the cut of a long name, lines that end in LF
// alone, a folder value without its backslash, or the value's own line).
#pragma once

#include "common/failure.h"
#include "common/pstring.h"
#include "files/config.h"
#include "files/text_reader.h"

namespace bulletin {

// Which value a name was composed from.
enum class Composed { kHostFile, kTemplate, kOutput };

// f, with its next step added to its reason when it failed on the name
// that dir (the value from, or the data folder under it) and name make.
Failure sayNextStep(Failure f, const files::Config& config, Composed from, const PString& dir, TextView name);

// Opens the template name, with the next step of a failure.
Failure openTemplate(files::TextReader& in, const files::Config& config, TextView name);

// Whether value names an existing folder but lacks the backslash that a
// name is joined to it after ("templates" beside a folder templates/).
bool namesFolderWithoutBackslash(const PString& value);

}  // namespace bulletin
