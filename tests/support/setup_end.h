// Ends a test's child process as setup's main ends the program after its
// run: the failure stop, or a quiet stop with the run's status.
#pragma once

#include "common/failure.h"
#include "setup/setup_run.h"
#include "tests/support/support.h"
#include "tests/support/terminal_script.h"
#include "platform/failure_stop.h"

// A run of setup on the test's console, through the test's reader and output.
inline setup::SetupEnd runTestSetup() { return setup::runSetup(console::testConsole(), testReader(), testOutput()); }

[[noreturn]] inline void endAsSetupEnded(const setup::SetupEnd& end) {
  platform::stopIfFailed(end.failure);
  platform::quietStop(end.status);
}
