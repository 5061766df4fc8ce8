/*
 * Text goes through the screen model first and reaches the terminal only at a flush, which comes
 * before each wait for a key, before a tone, after a break's mark and at the stop. Keys come back
 * through one wait loop that readKey and readLine share, and the screen takes the terminal's new
 * size there. resetConsole has to run first, then startConsole; a pending break makes writing and
 * reading return false at once.
 */
#include "console/text_screen.h"

#include "common/stop.h"

namespace console {

namespace {

bool breakPending(Console& c) { return c.terminal.breakPending(c.terminal.user); }

void flush(Console& c) { c.terminal.flush(c.terminal.user, c.screen); }

void followTerminalSize(Console& c) {
  int columns, rows;
  c.terminal.size(c.terminal.user, &columns, &rows);
  resizeScreen(c.screen, columns, rows);
}

void outputByte(Console& c, uint8_t byte) {
  if (byte == '\a') c.terminal.bell(c.terminal.user);
  else outputText(c.screen, byte);
}

void outputBytes(Console& c, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) outputByte(c, bytes[i]);
}

// False when no more keys will come: the break, or the end of the input,
// which the program above takes as a break.
bool waitForKey(Console& c, KeyEvent* key) {
  *key = KeyEvent{};
  // Each round flushes before it blocks, so echoed text is visible while the user thinks. After
  // kRedraw the new size is taken first, and the next round's flush then draws at that size.
  for (;;) {
    flush(c);
    KeyWait wait = c.terminal.readKey(c.terminal.user, key);
    if (wait == KeyWait::kKey) return true;
    if (wait != KeyWait::kRedraw) return false;
    followTerminalSize(c);
  }
}

// The stop's part before the terminal is given back: what the program
// wrote last is shown.
void showOnceMore(void* console) {
  Console& c = *static_cast<Console*>(console);
  if (c.started) flush(c);
}

void rendererTone(void* console, int frequency, int milliseconds) {
  tone(*static_cast<Console*>(console), frequency, milliseconds);
}

}  // namespace

void resetConsole(Console& c, ScreenStore store, TerminalCallbacks terminal) {
  // With the screen emptied, resetScreen finds no earlier store to blank, so the store must arrive
  // as zero bytes.
  c.screen = Screen{};
  resetScreen(c.screen, store, 80, 25);
  c.terminal = terminal;
  c.pendingScan = -1;
  c.started = false;
}

void startConsole(Console& c) {
  int column, row;
  c.terminal.start(c.terminal.user, &column, &row);
  followTerminalSize(c);
  c.screen.cursorColumn = column;
  c.screen.cursorRow = row;
  c.started = true;
}

void joinStop(Stop& stop, Console& c) { stop.console = {showOnceMore, &c}; }

void setForeground(Console& c, uint8_t colour) { setForeground(c.screen, colour); }

void tone(Console& c, int frequency, int milliseconds) {
  flush(c);
  c.terminal.tone(c.terminal.user, frequency, milliseconds);
}

RendererCallbacks consoleCallbacks(Console& c) { return RendererCallbacks{rendererTone, &c}; }

bool writeText(Console& c, TextView text) {
  if (breakPending(c)) return false;
  // A resize leaves the cursor where it was, perhaps outside a smaller screen, so it is pulled in
  // before drawing.
  keepCursorOnScreen(c.screen);
  outputBytes(c, text.chars, text.length);
  return true;
}

// The program's own texts, all far shorter than 255 characters.
bool writeText(Console& c, std::string_view text) {
  return writeText(c, TextView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())});
}

bool readKey(Console& c, uint8_t* code) {
  if (breakPending(c)) return false;
  // F1 takes two calls: the first returns 0 and keeps 59, the second returns 59 without waiting.
  if (c.pendingScan >= 0) {
    *code = static_cast<uint8_t>(c.pendingScan);
    c.pendingScan = -1;
    return true;
  }
  KeyEvent key;
  if (!waitForKey(c, &key)) return false;
  if (key.code == 0) c.pendingScan = key.scan;
  *code = key.code;
  return true;
}

bool readLine(Console& c, PString* answer) {
  if (breakPending(c)) return false;
  keepCursorOnScreen(c.screen);
  // Typing gathers here, so a break leaves the caller's answer untouched.
  PString line{};
  // A scan code that readKey still held is dropped, or a later readKey would return it as a key.
  c.pendingScan = -1;
  for (;;) {
    KeyEvent key;
    if (!waitForKey(c, &key)) return false;
    uint8_t code = key.code;
    if (code == 0) continue;  // function, cursor and Alt keys
    if (code == 13) {
      outputBytes(c, reinterpret_cast<const uint8_t*>("\r\n"), 2);
      *answer = line;
      return true;
    }
    if (code == 8 || code == 27) {
      // Esc erases the whole line, Backspace one character, or none when the line is empty.
      int count = code == 8 ? (line.length > 0 ? 1 : 0) : line.length;
      for (int i = 0; i < count; ++i) outputBytes(c, reinterpret_cast<const uint8_t*>("\b \b"), 3);
      line.length = static_cast<uint8_t>(line.length - count);
      continue;
    }
    // At 126 characters further ones are dropped without echo; Enter, Backspace and Esc are
    // handled above and still work.
    if (code < 32 || line.length >= kMaxLineLength) continue;
    appendChar(line, code);
    outputByte(c, code);
  }
}

void showBreak(Console& c) {
  keepCursorOnScreen(c.screen);
  outputBytes(c, reinterpret_cast<const uint8_t*>("^C\r\n"), 4);
  flush(c);
}

}  // namespace console
