#include "setup/setup_run.h"

#include "setup/config_editor.h"

#include "console/ansi_renderer.h"
#include "common/failure.h"
#include "platform/input.h"
#include "platform/account.h"
#include "platform/streams.h"
#include "platform/signals.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace setup {

namespace {

constexpr uint16_t kSourceFile = 0x0302;

constexpr char kMenuFile[] = "install.ans";

// A break ends setup: "^C", a line end, exit status 255, nothing saved;
// before the console has started (Ctrl-C while "top10.cfg", a FIFO, is
// waited for), the same as the console would show it.
SetupEnd endByBreak(console::Console* started) {
  if (started) console::showBreak(*started);
  else platform::writeStandardOutput("^C\r\n", 4);
  return SetupEnd{kSucceeded, 255};
}

// A failure, or the break that made a wait inside the platform layer fail.
SetupEnd endByFailure(const Failure& failure, console::Console* started) {
  if (platform::breakPending()) return endByBreak(started);
  return SetupEnd{failure, failure.number};
}

// The menu, drawn as far as the size that the directory search reported:
// to the file's physical end, past a 1Ah too.
Failure drawMenu(console::Renderer& renderer, int32_t size) {
  int fd = -1;
  if (int err = platform::openWritableForReading(makeString(kMenuFile), &fd)) return FAILURE_HERE(err);
  if (int err = console::drawFrom(renderer, console::ByteSource{console::readDescriptor, &fd}, size, console::DrawOptions{false, false, false})) return FAILURE_HERE(err);
  if (int err = platform::closeFile(fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

}  // namespace

SetupEnd runSetup(console::Console& c, files::TextReader& configReader, files::OutputFile& saved) {
  platform::installSignalHandlers(platform::BreakAction::kNote);
  files::Config config;
  platform::AccountChange change;
  // A missing file ends the run before the terminal is touched.
  Failure loaded = files::loadConfig(config, configReader, &change);
  if (failed(loaded)) return endByFailure(loaded, nullptr);
  console::startConsole(c);
  console::Renderer renderer;  // the menu's, drawn on the console's screen
  for (;;) {
    console::resetDrawing(renderer, c.screen, console::consoleCallbacks(c));
    bool found = false;
    int32_t size = 0;
    if (int err = platform::findEntry(makeString(kMenuFile), &found, &size)) return endByFailure(FAILURE_HERE(err), &c);
    if (!found) {
      // A missing menu is a failure, whatever the editor did before.
      if (!console::writeText(c, "File not found.\r\n")) return endByBreak(&c);
      return SetupEnd{kSucceeded, kFileNotFound};
    }
    Failure drawn = drawMenu(renderer, size);
    if (failed(drawn)) return endByFailure(drawn, &c);
    uint8_t key = 0;
    if (!console::readKey(c, &key)) return endByBreak(&c);
    if (key == '5') break;
    if (key >= '1' && key <= '4' && !editValue(c, config.*files::kConfigFields[key - '1'], key != '2')) return endByBreak(&c);
  }
  Failure written = files::saveConfig(config, saved);
  if (failed(written)) return endByFailure(written, &c);
  return SetupEnd{kSucceeded, 0};  // the stop shows the screen and gives the terminal back
}

}  // namespace setup
