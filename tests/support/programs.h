// Running the built programs as a user would: one launch, with its
// arguments, directory, standard input, environment, account, time and
// file-size limits, and optionally without /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/accounts.h"

struct RunResult {
  int status;       // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;
};

struct Launch {
  std::string program{};
  std::vector<std::string> args{};
  std::string cwd = ".";
  std::string input{};                   // standard input, then its end
  std::vector<std::string> environment{};  // NAME=value entries for the program alone; NAME alone removes it
  const Identity* user = nullptr;        // null: this process's own account
  bool withoutProc = false;              // in a mount namespace where /proc is hidden (root)
  int timeLimitMs = 120000;              // then killed (status 128 + SIGKILL), so a hang fails; 0: none
  long long fileSizeLimit = 0;           // RLIMIT_FSIZE, with SIGXFSZ ignored: a write fails; 0: none
};

// Runs the launch to its end, feeding its input and collecting both outputs.
RunResult run(const Launch& launch);

// Starts the launch without waiting, standard input from /dev/null and,
// with quiet, its output and errors there too; the caller waits for it.
pid_t start(const Launch& launch, bool quiet);

// The exit status of a started program once it ends, or 128 + signal.
int waitStatus(pid_t pid);

// The same, but a program still running after timeoutMs is killed (status
// 128 + SIGKILL), so that a hang fails the test.
int waitStatusWithin(pid_t pid, int timeoutMs);

// The common launches.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& input = "", const std::vector<std::string>& environment = {});
RunResult runProgramAs(const Identity* who, const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd, const std::string& input = "",
                       const std::vector<std::string>& environment = {});
// argv[0] is the program's path.
pid_t startProgram(const std::string& dir, const std::vector<std::string>& argv, bool quiet);

// The failure line for an error number, without the location.
bool isFailureLine(const std::string& out, int errorNumber);

// Waits up to timeoutMs until process pid has a file open whose path holds
// fragment (an unnamed new output shows as "/dir/#inode (deleted)");
// returns its size then, or -1.
long long waitForOpenFile(int pid, const std::string& fragment, int timeoutMs);

// Waits up to timeoutMs until process pid sleeps inside one of the system
// calls given by number (SYS_poll and the like): the moment a program waits
// for a peer or a clock. Returns "" then, or what was last seen of it (at
// once when it has ended), for the test's failure.
std::string waitUntilSleepingIn(int pid, std::initializer_list<long> calls, int timeoutMs = 10000);

// Waits up to timeoutMs until signal sig is no longer pending for process
// pid (it was taken: handled, ignored or fatal); false if it still is.
bool waitUntilSignalTaken(int pid, int sig, int timeoutMs = 10000);

std::string bulletinProgram();
std::string setupProgram();
std::string renderProgram();
// The host tools of the build tree, by their short names.
std::string toolProgram(const std::string& name);

// A Chromium on the PATH (chromium, chromium-browser or google-chrome), or "".
std::string findChromium();
// The shell words that start it headless and quiet, its profile in dir
// (without the sandbox only as root, where it will not start otherwise).
std::string chromiumCommand(const std::string& chromium, const std::string& dir);
