// Ends a test's child process as setup's main ends the program after its
// run: the failure stop, or a quiet stop with the run's status.
#pragma once

#include "common/failure.h"
#include "setup/setup_run.h"

[[noreturn]] inline void endAsSetupEnded(const SetupEnd& end) {
  stopIfFailed(end.failure);
  quietStop(end.status);
}
