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
TerminalCallbacks terminal;

bool breakPending() { return terminal.breakPending(terminal.user); }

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

// False when no more keys will come: the break, or the end of the input,
// which the program above takes as a break.
bool waitForKey(KeyEvent* key) {
  *key = KeyEvent{};
  for (;;) {
    terminal.flush(terminal.user, screen);
    KeyWait wait = terminal.readKey(terminal.user, key);
    if (wait == KeyWait::kKey) return true;
    if (wait != KeyWait::kRedraw) return false;
    followTerminalSize();
  }
}

// Before the terminal is given back: what the program wrote last is shown.
// Not from a signal handler, which may have interrupted a flush.
void flushBeforeRestore(bool inSignal) {
  if (!inSignal && terminal.flush) terminal.flush(terminal.user, screen);
}

void rendererTone(void*, int frequency, int milliseconds) { tone(frequency, milliseconds); }

}  // namespace

Screen& consoleScreen() { return screen; }

void setConsoleTerminal(TerminalCallbacks callbacks) { terminal = callbacks; }

void startConsole(TerminalCallbacks terminalCallbacks) {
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

bool writeText(TextView text) {
  if (breakPending()) return false;
  keepCursorOnScreen(screen);
  outputBytes(text.chars, text.length);
  return true;
}

// The program's own texts, all far shorter than 255 characters.
bool writeText(std::string_view text) {
  return writeText(TextView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())});
}

bool readKey(uint8_t* code) {
  if (breakPending()) return false;
  if (pendingScan >= 0) {
    *code = static_cast<uint8_t>(pendingScan);
    pendingScan = -1;
    return true;
  }
  KeyEvent key;
  if (!waitForKey(&key)) return false;
  if (key.code == 0) pendingScan = key.scan;
  *code = key.code;
  return true;
}

bool readLine(PString* answer) {
  if (breakPending()) return false;
  keepCursorOnScreen(screen);
  PString line{};
  pendingScan = -1;
  for (;;) {
    KeyEvent key;
    if (!waitForKey(&key)) return false;
    uint8_t c = key.code;
    if (c == 0) continue;  // function, cursor and Alt keys
    if (c == 13) {
      outputBytes(reinterpret_cast<const uint8_t*>("\r\n"), 2);
      *answer = line;
      return true;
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


}  // namespace console
