// The notes of a run (diagnostic.h) as a program starts them: named as the
// ones every note goes to, with what only the system can tell a line (the
// current folder, a descriptor's file) and the program's name.
#pragma once

#include "common/diagnostic.h"

namespace platform {

void startNotes(diagnostic::Notes& notes, const char* argv0);

}  // namespace platform
