#include "console/text_screen.h"

#include "common/failure.h"
#include "console/terminal.h"

namespace console {

namespace {

// Rows up to the widest terminal, with no history: the terminal keeps its own.
Cell storeCells[(kMaxScreenSide + 1) * (kMaxScreenSide + 1)];

Screen startingScreen() {
  Screen s{};
  resetScreen(s, ScreenStore{storeCells, kMaxScreenSide + 1, kMaxScreenSide + 1}, 80, 25);
  return s;
}

Screen screen = startingScreen();
int pendingScan = -1;  // the scan code that the next readKey returns
ConsoleCallbacks above;
TerminalCallbacks terminal;

void checkBreak() {
  if (terminal.breakPending(terminal.user)) breakConsole();
}

void followTerminalSize() {
  int columns, rows;
  terminal.size(terminal.user, &columns, &rows);
  resizeScreen(screen, columns, rows);
}

void outputByte(uint8_t c) {
  if (c == '\a') terminal.bell(terminal.user);
  else outputText(screen, c);
}

void outputBytes(const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) outputByte(bytes[i]);
}

KeyEvent waitForKey() {
  KeyEvent key{};
  for (;;) {
    terminal.flush(terminal.user, screen);
    KeyWait wait = terminal.readKey(terminal.user, &key);
    if (wait == KeyWait::kKey) return key;
    if (wait != KeyWait::kRedraw) break;
    followTerminalSize();
  }
  // No more keys will come (the break, or the end of a script): as a break.
  breakConsole();
}

// Before the terminal is given back: what the program wrote last is shown.
// Not from a signal handler, which may have interrupted a flush.
void flushBeforeRestore(bool inSignal) {
  if (!inSignal && terminal.flush) terminal.flush(terminal.user, screen);
}

void rendererTone(void*, int frequency, int milliseconds) { tone(frequency, milliseconds); }

}  // namespace

Screen& consoleScreen() { return screen; }

void setConsoleCallbacks(ConsoleCallbacks callbacks) { above = callbacks; }

void setConsoleTerminal(TerminalCallbacks callbacks) { terminal = callbacks; }

void startConsole(ConsoleCallbacks callbacks, TerminalCallbacks terminalCallbacks) {
  above = callbacks;
  terminal = terminalCallbacks;
  int column, row;
  terminal.start(terminal.user, &column, &row);
  followTerminalSize();
  screen.cursorColumn = column;
  screen.cursorRow = row;
  addStopHook(flushBeforeRestore);  // runs before the terminal's own hook
}

void setForeground(uint8_t colour) { setForeground(screen, colour); }

void tone(int frequency, int milliseconds) {
  terminal.flush(terminal.user, screen);
  terminal.tone(terminal.user, frequency, milliseconds);
}

RendererCallbacks consoleCallbacks() { return RendererCallbacks{rendererTone, nullptr}; }

void writeText(TextView text) {
  checkBreak();
  keepCursorOnScreen(screen);
  outputBytes(text.chars, text.length);
}

// The program's own texts, all far shorter than 255 characters.
void writeText(std::string_view text) {
  writeText(TextView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())});
}

uint8_t readKey() {
  checkBreak();
  if (pendingScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(pendingScan);
    pendingScan = -1;
    return scan;
  }
  KeyEvent key = waitForKey();
  if (key.code == 0) pendingScan = key.scan;
  return key.code;
}

PString readLine() {
  checkBreak();
  keepCursorOnScreen(screen);
  PString line{};
  pendingScan = -1;
  for (;;) {
    KeyEvent key = waitForKey();
    uint8_t c = key.code;
    if (c == 0) continue;  // function, cursor and Alt keys
    if (c == 13) {
      outputBytes(reinterpret_cast<const uint8_t*>("\r\n"), 2);
      return line;
    }
    if (c == 8 || c == 27) {
      int count = c == 8 ? (line.length > 0 ? 1 : 0) : line.length;
      for (int i = 0; i < count; ++i) outputBytes(reinterpret_cast<const uint8_t*>("\b \b"), 3);
      line.length = static_cast<uint8_t>(line.length - count);
      continue;
    }
    if (c < 32 || line.length >= kMaxLineLength) continue;
    appendChar(line, c);
    outputByte(c);
  }
}

void showBreak() {
  keepCursorOnScreen(screen);
  outputBytes(reinterpret_cast<const uint8_t*>("^C\r\n"), 4);
  terminal.flush(terminal.user, screen);
}

void breakConsole() {
  for (;;) above.onBreak(above.user);  // it ends the program
}

}  // namespace console
