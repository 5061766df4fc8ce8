/*
 * Drives a real tmux through its command line, one process per operation, with a private server
 * for each session found by its socket path. The constructor writes the configuration and starts
 * the server detached; the other methods address its session "s", and the destructor kills the
 * server. Screens come back as plain text for searching, or with escapes that parseCapture turns
 * into cells. The tmux processes run in "/", so cwd must be an absolute path.
 */
#include "tests/support/tmux_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/support.h"


namespace {

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    // Inside single quotes the shell gives no character but the quote itself a meaning, so a quote
    // closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// One tmux command, on the session's server when socket is given.
RunResult tmux(const std::string& socket, std::vector<std::string> args) {
  // -S is an option of tmux itself and must stand before the command name.
  if (!socket.empty()) args.insert(args.begin(), {"-S", socket});
  return run(Launch{"/usr/bin/tmux", args, "/"});
}

// Keeps the sockets of several sessions in one directory apart.
int counter = 0;

}  // namespace

bool tmuxAvailable() { return tmux("", {"-V"}).status == 0; }

TmuxSession::TmuxSession(const std::string& cwd, const std::string& command, int columns_, int rows_)
    : columns(columns_), rows(rows_) {
  // The server's socket lives in the test's own directory, and goes with it.
  socket = cwd + "/.tmux-" + std::to_string(counter++);
  configPath = cwd + "/.tmux.conf";
  // A pane that outlives its command can still be captured, and without a status line the pane has
  // all the rows.
  writeFileBytes(configPath,
                 "set -g remain-on-exit on\nset -g default-terminal screen\nset -g status off\n"
                 "set -g escape-time 0\n");
  // The pane runs its command with sh.
  std::string full = "LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen; export LANG LC_ALL TERM; cd " + shellQuote(cwd) +
                     " && " + command;
  Launch start{"/usr/bin/tmux",
               {"-S", socket, "-f", configPath, "new-session", "-d", "-s", "s", "-x", std::to_string(columns), "-y",
                std::to_string(rows), full},
               "/"};
  start.environment = {"TMUX", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};  // not inside the tests' own tmux
  RunResult r = run(start);
  if (r.status != 0) throw std::runtime_error("tmux did not start: " + r.err);
}

TmuxSession::~TmuxSession() {
  tmux(socket, {"kill-server"});
  std::remove(socket.c_str());
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"send-keys", "-t", "s"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(socket, args);
}

// With -l the text "Enter" is typed as five letters, where sendKeys would press the key.
void TmuxSession::sendText(const std::string& text) { tmux(socket, {"send-keys", "-t", "s", "-l", text}); }

void TmuxSession::resize(int newColumns, int newRows) {
  tmux(socket, {"resize-window", "-t", "s", "-x", std::to_string(newColumns), "-y", std::to_string(newRows)});
  // cells() sizes its result from these fields, so they must follow the window.
  columns = newColumns;
  rows = newRows;
}

// With the history: the pane's own "Pane is dead" line may scroll the last screen up.
std::string TmuxSession::text() { return tmux(socket, {"capture-pane", "-p", "-N", "-S", "-", "-t", "s"}).out; }

TerminalScreen TmuxSession::cells() {
  return parseCapture(tmux(socket, {"capture-pane", "-p", "-e", "-N", "-t", "s"}).out, columns, rows);
}

bool TmuxSession::waitForText(const std::string& needle, int timeoutMs) {
  // The count covers the sleeps but not the time the captures take, so the real wait can be longer
  // than timeoutMs. A timeout of 0 returns false without looking.
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (text().find(needle) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

bool TmuxSession::waitForFile(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    struct stat st;
    // An empty file does not count yet: a shell redirection creates the file before the command
    // writes to it.
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
    usleep(20000);
  }
  return false;
}

TerminalScreen parseCapture(const std::string& capture, int columns, int rows) {
  TerminalScreen screen(static_cast<size_t>(rows),
                        std::vector<TerminalCell>(static_cast<size_t>(columns), TerminalCell{" ", 7, 0, false, false}));
  // The pen carries its colours over line ends until a later sequence changes them.
  TerminalCell pen{" ", 7, 0, false, false};
  int row = 0, column = 0;
  size_t i = 0;
  while (i < capture.size() && row < rows) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t j = i + 2;
      std::vector<int> params;
      // -1 means no digits since the last separator, and an empty parameter is stored as 0: "1;;5"
      // gives 1, 0, 5, and a bare ESC[m gives a single 0, the reset.
      int v = -1;
      while (j < capture.size() && (isdigit(static_cast<unsigned char>(capture[j])) || capture[j] == ';')) {
        if (capture[j] == ';') {
          params.push_back(v < 0 ? 0 : v);
          v = -1;
        } else {
          v = (v < 0 ? 0 : v) * 10 + (capture[j] - '0');
        }
        ++j;
      }
      params.push_back(v < 0 ? 0 : v);
      if (j < capture.size() && capture[j] == 'm') {
        for (size_t k = 0; k < params.size(); ++k) {
          int p = params[k];
          if (p == 0) pen = TerminalCell{" ", 7, 0, false, false};
          else if (p == 1) pen.bold = true;
          else if (p == 22) pen.bold = false;
          else if (p == 5) pen.blink = true;
          else if (p == 25) pen.blink = false;
          else if (p >= 30 && p <= 37) pen.foreground = p - 30;
          else if (p == 39) pen.foreground = 7;
          else if (p >= 40 && p <= 47) pen.background = p - 40;
          else if (p == 49) pen.background = 0;
          else if (p >= 90 && p <= 97) pen.foreground = p - 90, pen.bold = true;
          else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            // The low three bits select the colour, and for a foreground 8 or more also sets bold:
            // 38;5;9 gives foreground 1 and bold, the same as 91.
            int n = params[k + 2];
            (p == 38 ? pen.foreground : pen.background) = n & 7;
            if (p == 38 && n >= 8) pen.bold = true;
            // Steps over the 5 and the colour number, or the 5 would be read as blink.
            k += 2;
          }
        }
      }
      // Sequences with another final byte are skipped without touching the pen.
      i = j + 1;
      continue;
    }
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    // The lead byte tells the UTF-8 length: 0xC3 starts two bytes, which together fill one cell.
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Characters past the right edge are dropped, not wrapped.
    if (column < columns) {
      TerminalCell cell = pen;
      cell.glyph = capture.substr(i, length);
      screen[static_cast<size_t>(row)][static_cast<size_t>(column)] = cell;
    }
    ++column;
    i += length;
  }
  return screen;
}
