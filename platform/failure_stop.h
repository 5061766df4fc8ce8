// The one way a program ends after a failed operation: its stop, the line
// "Runtime error NNN at SSSS:OOOO." and the noted reason, and exit status
// NNN. Only each program's top calls these.
#pragma once

#include "common/failure.h"

namespace platform {

// Runs the program's stop (stop.h), writes the line on standard output
// (standard error when the stop says so) and the noted reason
// (diagnostic.h) on standard error, and exits with errorNumber.
[[noreturn]] void failStop(int errorNumber, SourceLocation where);
[[noreturn]] inline void failStop(const Failure& f) { failStop(f.number, f.where); }

// The failure stop for a failure, if there is one.
inline void stopIfFailed(const Failure& f) {
  if (f.number) failStop(f);
}

// The failure stop of a main that could not make its storage (and so has
// no stop to note in): the line, then "NAME: cannot make room for the
// run: ..." on standard error; status 162.
[[noreturn]] void failWithoutRoom(const char* argv0, SourceLocation where);

// Ends the program after its stop has run, with no message but line.
[[noreturn]] void quietStop(int status, const char* line = nullptr);

}  // namespace platform
