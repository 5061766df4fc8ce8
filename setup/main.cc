#include "setup/setup_run.h"
#include "console/text_screen.h"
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
  // The program's console, with the cells of its screen up to the widest
  // terminal: it lives until the stop, which shows it once more.
  static console::Cell cells[console::kConsoleStoreSide * console::kConsoleStoreSide];
  static console::Console terminalConsole;
  console::resetConsole(terminalConsole,
                        console::ScreenStore{cells, console::kConsoleStoreSide, console::kConsoleStoreSide},
                        console::posixTerminal());
  SetupEnd end = runSetup(terminalConsole);
  stopIfFailed(end.failure);
  quietStop(end.status);
}
