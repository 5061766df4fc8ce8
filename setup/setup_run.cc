#include "setup/setup_run.h"

#include "setup/config_editor.h"

#include "console/ansi_renderer.h"
#include "common/failure.h"
#include "common/platform.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace {

constexpr uint16_t kSourceFile = 0x0302;

const PString kMenuFile = makeString("install.ans");

// Ctrl-C while "top10.cfg" is waited for (a FIFO) before the console has
// started: the break as the console would show it.
void breakBeforeConsole() {
  platform::writeStandardOutput("^C\r\n", 4);
  quietStop(255);
}

// A break ends setup: "^C", a line end, exit status 255, nothing saved.
[[noreturn]] void endByBreak() {
  console::showBreak();
  quietStop(255);
}

[[noreturn]] void endByBreakFromConsole(void*) { endByBreak(); }

// The menu, drawn as far as the size that the directory search reported:
// to the file's physical end, past a 1Ah too.
Failure drawMenu(console::Renderer& renderer, int32_t size) {
  int fd = -1;
  if (int err = platform::openForReadWrite(kMenuFile, &fd)) return FAILURE_HERE(err);
  if (int err = console::drawFrom(renderer, console::ByteSource{console::readDescriptor, &fd}, size, console::DrawOptions{false, false, false})) return FAILURE_HERE(err);
  if (int err = platform::closeFile(fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

}  // namespace

void runSetup(console::TerminalCallbacks terminal) {
  platform::installSignalHandlers(platform::BreakAction::kNote, breakBeforeConsole);
  Config config;
  platform::AccountChange change;
  stopIfFailed(loadConfig(config, &change));  // a missing file stops the program before the terminal is touched
  console::startConsole(console::ConsoleCallbacks{endByBreakFromConsole, nullptr}, terminal);
  platform::installSignalHandlers(platform::BreakAction::kNote, endByBreak);
  for (;;) {
    static console::Renderer renderer;
    console::resetDrawing(renderer, console::consoleScreen(), console::consoleCallbacks());
    bool found = false;
    int32_t size = 0;
    if (int err = platform::findEntry(kMenuFile, &found, &size)) failStop(err, HERE);
    if (!found) {
      console::writeText("File not found.\r\n");
      // A missing menu is a failure, whatever the editor did before.
      quietStop(kFileNotFound);
    }
    stopIfFailed(drawMenu(renderer, size));
    uint8_t key = console::readKey();
    if (key == '5') break;
    if (key >= '1' && key <= '4') editValue(config.*kConfigFields[key - '1'], key != '2');
  }
  stopIfFailed(saveConfig(config));
  quietStop(0);  // the stop hooks show the screen and give the terminal back
}
