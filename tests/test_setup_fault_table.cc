// setup's draw and save with every call of the platform layer's table
// failing in turn (tests/fault_table.h), in the scripted terminal.
#include <gtest/gtest.h>

#include "common/diagnostic.h"
#include "setup/setup_run.h"
#include "tests/support/setup_end.h"
#include "tests/support/fault_table.h"
#include "tests/support/terminal_script.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {

TEST(FaultTable, EveryCallOfSetupsDrawAndSaveFailingInTurn) {
  auto run = [](const std::vector<std::string>&) {
    diagnostic::setProgramName("setup");
    resetScriptedConsole(80, 25);
    scriptKeys("1NEW\r5");
    endAsSetupEnded(runTestSetup());
  };
  failEveryCall(Scenario{"setup, draw and save", {}, "top10.cfg"}, run, "setup");
}

}  // namespace
