// A composed name keeps only its first 79 characters (common/path.h); a
// failure on a name that was cut says so, since the cut name is seldom the
// one meant.
#pragma once

#include "common/failure.h"
#include "common/pstring.h"
#include "files/text_reader.h"

namespace bulletin {

// Whether dir and name make a name longer than a composed name holds.
bool composedNameIsCut(const PString& dir, TextView name);

// The whole name that dir and name make, as a message shows it.
void showWholeName(const PString& dir, TextView name, char* out, size_t room);

// f, with the cut and the next step added to its reason when it failed on
// a name that was cut.
Failure sayIfCut(Failure f, const PString& dir, TextView name);

}  // namespace bulletin
