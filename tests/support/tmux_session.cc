#include "tests/support/tmux_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "tests/support/support.h"


namespace {

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string runCapture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("popen");
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  pclose(p);
  return out;
}

int counter = 0;

}  // namespace

bool tmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& cwd, const std::string& command, int columns_, int rows_)
    : columns(columns_), rows(rows_) {
  // The server's socket lives in the test's own directory, and goes with it.
  socket = cwd + "/.tmux-" + std::to_string(counter++);
  configPath = cwd + "/.tmux.conf";
  writeFileBytes(configPath,
                 "set -g remain-on-exit on\nset -g default-terminal screen\nset -g status off\n"
                 "set -g escape-time 0\n");
  std::string full = "cd " + shellQuote(cwd) + " && " + command;
  std::string start = "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -S " + shellQuote(socket) + " -f " + shellQuote(configPath) +
                      " new-session -d -s s -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                      shellQuote("LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen; export LANG LC_ALL TERM; " + full);
  if (std::system(start.c_str()) != 0) throw std::runtime_error("tmux did not start: " + start);
}

TmuxSession::~TmuxSession() {
  std::system(("tmux -S " + shellQuote(socket) + " kill-server >/dev/null 2>&1").c_str());
  std::remove(socket.c_str());
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::string command = "tmux -S " + shellQuote(socket) + " send-keys -t s";
  for (const std::string& k : keys) command += " " + shellQuote(k);
  std::system(command.c_str());
}

void TmuxSession::sendText(const std::string& text) {
  std::system(("tmux -S " + shellQuote(socket) + " send-keys -t s -l " + shellQuote(text)).c_str());
}

// With the history: the pane's own "Pane is dead" line may scroll the last screen up.
std::string TmuxSession::text() { return runCapture("tmux -S " + shellQuote(socket) + " capture-pane -p -N -S - -t s"); }

TerminalScreen TmuxSession::cells() {
  return parseCapture(runCapture("tmux -S " + shellQuote(socket) + " capture-pane -p -e -N -t s"), columns, rows);
}

bool TmuxSession::waitForText(const std::string& needle, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (text().find(needle) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

bool TmuxSession::waitForFile(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
    usleep(20000);
  }
  return false;
}

TerminalScreen parseCapture(const std::string& capture, int columns, int rows) {
  TerminalScreen screen(static_cast<size_t>(rows),
                        std::vector<TerminalCell>(static_cast<size_t>(columns), TerminalCell{" ", 7, 0, false, false}));
  TerminalCell pen{" ", 7, 0, false, false};
  int row = 0, column = 0;
  size_t i = 0;
  while (i < capture.size() && row < rows) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t j = i + 2;
      std::vector<int> params;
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
            int n = params[k + 2];
            (p == 38 ? pen.foreground : pen.background) = n & 7;
            if (p == 38 && n >= 8) pen.bold = true;
            k += 2;
          }
        }
      }
      i = j + 1;
      continue;
    }
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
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
