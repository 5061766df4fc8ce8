#include "setup/setup_run.h"
#include "setup/terminal_posix.h"
#include "common/diagnostic.h"
#include "common/program_info.h"

namespace {

const char kUsage[] =
    "Usage: bulletin-setup\n"
    "Edits ./top10.cfg in a full-screen menu drawn from ./install.ans:\n"
    "keys 1 to 4 edit a value, 5 saves and ends, Ctrl-C ends without saving.\n"
    "Without a terminal it reads keys from standard input.\n"
    "See bulletin-setup(1).\n";

}  // namespace

int main(int argc, char** argv) {
  diagnostic::setProgramName(argv[0]);
  if (answerInfoRequest(argc, argv, kUsage)) return 0;
  // The one stop: the failure's, or a quiet one with the run's status.
  SetupEnd end = runSetup(console::posixTerminal());
  stopIfFailed(end.failure);
  quietStop(end.status);
}
