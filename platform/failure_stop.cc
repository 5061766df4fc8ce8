#include "platform/failure_stop.h"

#include <cerrno>
#include <cstring>

#include "common/diagnostic.h"
#include "common/stop.h"
#include "platform/streams.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

// The stop runs once, whole: a signal that came now would run it again
// from its handler, in the middle of this one. Blocked, it is dropped at
// the exit, whose status is this stop's.
void runStopWithSignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  sys::sigprocmask(SIG_BLOCK, &all, nullptr);
  runStop(false);
}

}  // namespace

void failStop(int errorNumber, SourceLocation where) {
  runStopWithSignalsBlocked();
  char line[40];
  int n = formatFailureLine(errorNumber, where, line);
  Stop* stop = currentStop();
  if (stop && stop->failureLineToError) writeStandardError(line, static_cast<size_t>(n));
  else writeStandardOutput(line, static_cast<size_t>(n));
  char reason[diagnostic::kLineRoom];
  size_t length = diagnostic::format(reason, sizeof reason);
  writeStandardError(reason, length);
  exitNow(errorNumber);
}


void failWithoutRoom(const char* argv0, SourceLocation where) {
  char line[40];
  int n = formatFailureLine(kGeneralFailure, where, line);
  writeStandardOutput(line, static_cast<size_t>(n));
  const char* slash = std::strrchr(argv0, '/');
  const char* name = slash ? slash + 1 : argv0;
  static const char said[] = ": cannot make room for the run: ";
  writeStandardError(name, std::strlen(name));
  writeStandardError(said, sizeof said - 1);
  const char* why = std::strerror(ENOMEM);
  writeStandardError(why, std::strlen(why));
  writeStandardError("\n", 1);
  exitNow(kGeneralFailure);
}

void quietStop(int status, const char* line) {
  runStopWithSignalsBlocked();
  // After the stop: a terminal given back takes the line as it should.
  if (line) writeStandardError(line, std::strlen(line));
  exitNow(status);
}

}  // namespace platform
