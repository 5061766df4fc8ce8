// A program in a real terminal: a detached tmux session of a fixed size,
// keys sent to it, its screen read back with characters and colours.
#pragma once

#include <string>
#include <vector>

struct TerminalCell {
  std::string glyph;  // UTF-8
  int foreground;     // ANSI colour 0..7
  int background;
  bool bold;
  bool blink;
};

using TerminalScreen = std::vector<std::vector<TerminalCell>>;  // [row][column], from 0

struct TmuxSession {
  // Runs command with sh in cwd; the pane stays after the command ends.
  TmuxSession(const std::string& cwd, const std::string& command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void sendKeys(const std::vector<std::string>& keys);  // tmux key names, e.g. "C-c", "Enter"
  void sendText(const std::string& text);               // typed literally
  // Makes the terminal columns x rows, as a user's window would become.
  void resize(int newColumns, int newRows);
  std::string text();                                   // the screen's characters, a line per row
  TerminalScreen cells();
  // Waits until the screen's text holds needle; false after timeoutMs.
  bool waitForText(const std::string& needle, int timeoutMs = 10000);
  // Waits until path exists (the command writes it when the program ended).
  bool waitForFile(const std::string& path, int timeoutMs = 10000);

  std::string socket;  // the path of the server's socket: tmux -S
  std::string configPath;
  int columns, rows;
};

// Parses tmux's capture with escapes into cells (exposed for its own test).
TerminalScreen parseCapture(const std::string& capture, int columns, int rows);

bool tmuxAvailable();
