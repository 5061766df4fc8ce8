#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/stop.h"
#include "console/key_decoder.h"
#include "platform/streams.h"
#include "platform/signals.h"
#include "platform/system_calls.h"
#include "console/terminal.h"
#include "setup/terminal_posix.h"
#include "console/terminal_writer.h"
#include "setup/terminfo_keys.h"
#include "console/screen.h"

namespace setup {

using namespace console;

namespace sys = platform::sys;

namespace {

constexpr int kEscapeWaitMs = 50;     // how long a lone Esc waits for the rest of a sequence
constexpr int kPositionWaitMs = 300;  // how long the terminal may take to report the cursor

// The terminal that started, for the suspend handler: the program's stop
// names it (stop.h), and a handler has no other way to reach it.
PosixTerminal* startedTerminal() {
  Stop* stop = currentStop();
  return stop ? static_cast<PosixTerminal*>(stop->terminal.user) : nullptr;
}

// Set by the resize and continue handlers, read where a key is awaited.
volatile sig_atomic_t sizeChanged = 1;
volatile sig_atomic_t repaintRequested = 0;

// The terminal gone, the hangup ends the program: a failed write is dropped.
void writeAll(const uint8_t* data, size_t length) { platform::writeAll(1, data, length, false); }

// Colours back to the terminal's own, the cursor shown. Async-signal-safe.
void sendResetModes() {
  static const char kReset[] = "\x1b[0m\x1b[?25h";
  writeAll(reinterpret_cast<const uint8_t*>(kReset), sizeof kReset - 1);
}

void onResize(int) { sizeChanged = 1; }

// Ctrl-Z: the shell gets its terminal back while the program is stopped;
// when it continues, raw input returns and the whole screen is drawn again.
void onSuspend(int) {
  PosixTerminal* started = startedTerminal();
  if (!started) return;
  PosixTerminal& t = *started;
  if (t.raw) sys::tcsetattr(0, TCSADRAIN, &t.saved);
  sendResetModes();
  platform::raiseWithDefaultAction(SIGTSTP);
  // Continued: SIGTSTP is blocked again while this handler ends.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sys::sigprocmask(SIG_BLOCK, &only, nullptr);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSuspend;
  sys::sigaction(SIGTSTP, &sa, nullptr);
  if (t.raw) sys::tcsetattr(0, TCSADRAIN, &t.rawModes);
  sizeChanged = 1;
  repaintRequested = 1;
}

void sendOutput(PosixTerminal& t) {
  writeAll(t.output.data, t.output.length);
  t.output.length = 0;
}

// Reads what is there within timeoutMs; false when the input has ended.
bool readInput(PosixTerminal& t, int timeoutMs, bool* timedOut) {
  *timedOut = false;
  pollfd p{0, POLLIN, 0};
  int ready = sys::poll(&p, 1, timeoutMs);
  if (ready == 0) {
    *timedOut = true;
    return true;
  }
  if (ready < 0) return true;  // interrupted: the caller looks at the break flag
  if (t.pending == sizeof t.input) return true;
  ssize_t n = sys::read(0, t.input + t.pending, sizeof t.input - t.pending);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  t.pending += static_cast<size_t>(n);
  return true;
}

void dropInput(PosixTerminal& t, size_t count) {
  std::memmove(t.input, t.input + count, t.pending - count);
  t.pending -= count;
}

// Asks the terminal where its cursor is, so that text written before the
// first drawing lands where the shell left off; false without an answer.
bool learnCursorPosition(PosixTerminal& t, int* cursorColumn, int* cursorRow) {
  static const char kQuery[] = "\x1b[6n";
  writeAll(reinterpret_cast<const uint8_t*>(kQuery), 4);
  timespec start;
  if (sys::clock_gettime(CLOCK_MONOTONIC, &start) != 0) return false;  // no clock to wait by: no answer
  for (;;) {
    for (size_t i = 0; i + 1 < t.pending; ++i) {
      if (t.input[i] != 0x1B || t.input[i + 1] != '[') continue;
      int row = 0, column = 0;
      size_t j = i + 2;
      while (j < t.pending && isdigit(t.input[j])) row = row * 10 + (t.input[j++] - '0');
      if (j >= t.pending || t.input[j] != ';') continue;
      ++j;
      while (j < t.pending && isdigit(t.input[j])) column = column * 10 + (t.input[j++] - '0');
      if (j >= t.pending || t.input[j] != 'R') continue;
      std::memmove(t.input + i, t.input + j + 1, t.pending - j - 1);
      t.pending -= j + 1 - i;
      *cursorColumn = column;
      *cursorRow = row;
      return true;
    }
    timespec now;
    if (sys::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    bool timedOut;
    if (waited >= kPositionWaitMs || !readInput(t, static_cast<int>(kPositionWaitMs - waited), &timedOut) || timedOut)
      return false;
  }
}

void sleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (sys::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void terminalSize(PosixTerminal& t, int* columns, int* rows);
// Restores the terminal's modes and colours and shows the cursor (the
// stop's part). Async-signal-safe when inSignal.
void terminalRestore(void* terminal, bool inSignal);

void terminalStart(PosixTerminal& t, int* cursorColumn, int* cursorRow) {
  *cursorColumn = *cursorRow = 1;
  if (t.started) return;
  t.started = true;
  t.isTerminal = sys::isatty(0) && sys::isatty(1);
  t.utf8 = terminalTakesUtf8();
  if (!t.isTerminal) {
    addFallbackSequences(t.keys);
    return;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onResize;
  sys::sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = onSuspend;
  sys::sigaction(SIGTSTP, &sa, nullptr);
  addTerminfoSequences(t.keys, 1);
  addFallbackSequences(t.keys);
  if (sys::tcgetattr(0, &t.saved) == 0) {
    struct termios raw = t.saved;
    // No echo and no line editing; Ctrl-C stays a signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    t.rawModes = raw;
    if (sys::tcsetattr(0, TCSADRAIN, &raw) == 0) t.raw = true;
  }
  bool answered = learnCursorPosition(t, cursorColumn, cursorRow);
  int c, r;
  terminalSize(t, &c, &r);
  if (*cursorColumn > c) *cursorColumn = c;
  if (*cursorRow > r) *cursorRow = r;
  // The terminal's cursor is where it said; nothing else of it is known.
  t.shadow.columns = c;
  t.shadow.rows = r;
  t.shadow.cursorKnown = answered;
  t.shadow.cursorColumn = *cursorColumn;
  t.shadow.cursorRow = *cursorRow;
}

// The terminal's size as it is now. The change stays noted: only the
// read of a key reports it, where the screen then follows the terminal.
void currentSize(const PosixTerminal& t, int* columns, int* rows) {
  if (!t.isTerminal) {
    *columns = 80;
    *rows = 25;
    return;
  }
  winsize ws{};
  if (sys::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    *columns = ws.ws_col > kMaxScreenSide ? kMaxScreenSide : ws.ws_col;
    *rows = ws.ws_row > kMaxScreenSide ? kMaxScreenSide : ws.ws_row;
  } else {
    *columns = 80;
    *rows = 25;
  }
}

void terminalSize(PosixTerminal& t, int* columns, int* rows) {
  sizeChanged = 0;
  currentSize(t, columns, rows);
}

// A terminal smaller than the menu: its last row says what the menu needs,
// over what is drawn there, with the cursor and the attribute put back;
// that row is drawn again at the next update.
void showNeededSize(PosixTerminal& t, int columns, int rows) {
  t.tooSmall = true;
  t.smallColumns = columns;
  t.smallRows = rows;
  char text[120];
  int n = std::snprintf(text, sizeof text, "bulletin-setup needs %d x %d; this terminal is %d x %d", kMenuColumns,
                        kMenuRows, columns, rows);
  if (n > columns - 1) n = columns > 1 ? columns - 1 : 0;
  char head[40];
  int h = std::snprintf(head, sizeof head, "\x1b" "7\x1b[%d;1H\x1b[0;7m", rows);
  appendOutput(t.output, head, static_cast<size_t>(h));
  appendOutput(t.output, text, static_cast<size_t>(n));
  static const char kTail[] = "\x1b[K\x1b" "8";
  appendOutput(t.output, kTail, sizeof kTail - 1);
  for (int x = 0; x <= kMaxScreenSide; ++x) t.shadow.cellKnown[rows][x] = false;
  t.shadow.attributeKnown = false;
}

void terminalFlush(PosixTerminal& t, const Screen& model) {
  // At the screen's own size, as far as the terminal has room for it now: a
  // resize in the middle of a drawing (during a tone, say) is left for the
  // next read of a key to report.
  int c, r;
  currentSize(t, &c, &r);
  renderUpdate(model, c < model.columns ? c : model.columns, r < model.rows ? r : model.rows, t.utf8, t.shadow, t.output);
  if (t.isTerminal && (c < kMenuColumns || r < kMenuRows) && r >= 1 && r <= kMaxScreenSide) showNeededSize(t, c, r);
  sendOutput(t);
}

KeyWait terminalReadKey(PosixTerminal& t, KeyEvent* key) {
  for (;;) {
    if (platform::breakPending()) return KeyWait::kBreak;
    if (repaintRequested) {
      repaintRequested = 0;
      forgetShadow(t.shadow);
      return KeyWait::kRedraw;
    }
    // A resize interrupts the wait: the terminal gets the screen at its new
    // size at once, not at the next key.
    if (sizeChanged && t.isTerminal) return KeyWait::kRedraw;
    bool timedOut = false;
    if (t.pending > 0) {
      size_t used = 0;
      Decoded d = decodeKey(t.keys, t.input, t.pending, false, t.utf8, key, &used);
      if (d == Decoded::kNeedMore) {
        if (!readInput(t, kEscapeWaitMs, &timedOut)) timedOut = true;
        if (!timedOut) continue;
        d = decodeKey(t.keys, t.input, t.pending, true, t.utf8, key, &used);
      }
      dropInput(t, used);
      if (d == Decoded::kKey) return KeyWait::kKey;
      continue;
    }
    if (!readInput(t, -1, &timedOut)) return KeyWait::kEnd;
  }
}

bool terminalBreakPending() { return platform::breakPending(); }

void terminalBell(PosixTerminal& t) { appendOutput(t.output, "\a", 1); }

void terminalTone(const PosixTerminal& t, int frequency, int milliseconds) {
  // A Linux virtual console has a speaker to drive; elsewhere the bell.
  bool sounded = false;
  if (t.isTerminal && frequency > 0) {
    unsigned long arg = (static_cast<unsigned long>(milliseconds) << 16) | (1193180UL / static_cast<unsigned>(frequency));
    sounded = sys::ioctl(1, KDMKTONE, reinterpret_cast<void*>(arg)) == 0;
  }
  if (!sounded) writeAll(reinterpret_cast<const uint8_t*>("\a"), 1);
  sleepMs(milliseconds);
}

void terminalRestore(void* terminal, bool) {
  PosixTerminal& t = *static_cast<PosixTerminal*>(terminal);
  // Only the modes and the colours: what a signal may safely do too.
  if (t.isTerminal) sendResetModes();
  if (t.raw) {
    sys::tcsetattr(0, TCSADRAIN, &t.saved);
    t.raw = false;
  }
}

// The callbacks' form of the calls above: the user pointer is the terminal.
PosixTerminal& of(void* user) { return *static_cast<PosixTerminal*>(user); }
void startCallback(void* user, int* column, int* row) { terminalStart(of(user), column, row); }
void sizeCallback(void* user, int* columns, int* rows) { terminalSize(of(user), columns, rows); }
void flushCallback(void* user, const Screen& screen) { terminalFlush(of(user), screen); }
KeyWait readKeyCallback(void* user, KeyEvent* key) { return terminalReadKey(of(user), key); }
bool breakPendingCallback(void*) { return terminalBreakPending(); }
void bellCallback(void* user) { terminalBell(of(user)); }
void toneCallback(void* user, int frequency, int milliseconds) { terminalTone(of(user), frequency, milliseconds); }

}  // namespace

void describeSmallTerminal(const PosixTerminal& t, char* out, size_t room) {
  if (!t.tooSmall) {
    if (room) out[0] = '\0';
    return;
  }
  std::snprintf(out, room, "the menu needs a terminal of %d x %d; this one is %d x %d, so it was cut",
                kMenuColumns, kMenuRows, t.smallColumns, t.smallRows);
}

void joinStop(Stop& stop, PosixTerminal& terminal) { stop.terminal = {terminalRestore, &terminal}; }

TerminalCallbacks posixTerminal(PosixTerminal& terminal) {
  return TerminalCallbacks{&terminal,           startCallback, sizeCallback, flushCallback, readKeyCallback,
                           breakPendingCallback, bellCallback, toneCallback};
}

}  // namespace setup
