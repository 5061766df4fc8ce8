#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "setup/setup_run.h"
#include "console/text_screen.h"
#include "setup/terminal_posix.h"
#include "common/diagnostic.h"
#include "platform/program_info.h"
#include "platform/advice.h"
#include "platform/paths.h"
#include "common/quoted_text.h"
#include "common/run_storage.h"
#include "common/stop.h"
#include "platform/notes.h"
#include "platform/failure_stop.h"

namespace {

constexpr uint16_t kSourceFile = 0x0301;

// What the run draws, reads and writes through, made once here: it lives
// until the stop, which shows the screen once more and gives the terminal
// back. The cells reach the widest terminal.
struct SetupStorage {
  console::Cell cells[console::kConsoleStoreSide * console::kConsoleStoreSide];
  console::Console console;
  setup::PosixTerminal terminal;
  files::TextReader config;
  files::OutputFile saved;
  Stop stop;  // shows the screen once more, gives the terminal back
  files::OutputSet outputs;  // the saved file, for the stop
  diagnostic::Notes notes;
};

const char kUsage[] =
    "Usage: bulletin-setup\n"
    "Edits ./top10.cfg in a full-screen menu drawn from ./install.ans:\n"
    "keys 1 to 4 edit a value, 5 saves and ends, Ctrl-C ends without saving.\n"
    "Without a terminal it reads keys from standard input.\n"
    "See bulletin-setup(1).\n";

}  // namespace

int main(int argc, char** argv) {
  SetupStorage* s = makeRunStorage<SetupStorage>();
  if (!s) platform::failWithoutRoom(argv[0], HERE);
  setStop(&s->stop);
  platform::startNotes(s->notes, argv[0]);
  if (int status = platform::answerInfoRequest(argc, argv, kUsage); status >= 0) return status;
  console::resetConsole(s->console,
                        console::ScreenStore{s->cells, console::kConsoleStoreSide, console::kConsoleStoreSide},
                        setup::posixTerminal(s->terminal));
  platform::stopIfFailed(files::joinOutput(s->outputs, s->saved));
  files::joinStop(s->stop, s->outputs);
  console::joinStop(s->stop, s->console);
  setup::joinStop(s->stop, s->terminal);
  setup::SetupEnd end = setup::runSetup(s->console, s->config, s->saved);
  // The one stop: the failure's, or a quiet one with the run's status.
  platform::stopIfFailed(end.failure);
  // The screen says "File not found."; standard error says which file,
  // and where the example is.
  char line[platform::kLinuxPathMax + 800];
  const char* said = nullptr;
  // A terminal too small for the menu: said once more as the program ends.
  char small[200];
  setup::describeSmallTerminal(s->terminal, small, sizeof small);
  if (small[0]) {
    std::snprintf(line, sizeof line, "%s: %s\n", diagnostic::programName(), small);
    said = line;
  }
  if (end.status == kFileNotFound) {
    char here[platform::kLinuxPathMax];
    if (!platform::currentFolder(here, sizeof here)) std::snprintf(here, sizeof here, "%s", ".");
    char next[platform::kLinuxPathMax];
    platform::nextStep(platform::Case::kNoMenu, {.examples = platform::examplesDirectory()}, next, sizeof next);
    size_t used = said ? std::strlen(line) : 0;
    std::snprintf(line + used, sizeof line - used, "%s: there is no install.ans, the menu it draws, in %s: %s\n",
                  diagnostic::programName(), diagnostic::quotedText(here).c_str(), next);
    said = line;
  }
  platform::quietStop(end.status, said);
}
