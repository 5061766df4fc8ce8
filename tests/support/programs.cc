/*
 * Starts programs in child processes and observes them from outside. A Launch goes either through
 * run, which forks, feeds and drains three pipes and reaps the child, or through start, which
 * forks and leaves the reaping to the caller by waitStatus or waitStatusWithin. Both children end
 * in execLaunch, which sets up limits, directory, account and environment before the exec. The
 * helpers at the end look into /proc for a running pid at short intervals, until the wanted state
 * shows or the time is used up.
 */
#include "tests/support/programs.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>

#include "tests/support/files.h"

namespace {

// In the child: becomes what the launch asks for and runs it; never returns.
[[noreturn]] void execLaunch(const Launch& l) {
  // Needed because run ignores SIGPIPE before it forks, and an ignored signal stays ignored across
  // exec.
  signal(SIGPIPE, SIG_DFL);  // the program gets the default, as from a shell
  if (l.fileSizeLimit > 0) {
    // Its default action, as cron leaves it: the program itself must keep
    // a write past the limit from ending it, so that the write fails with EFBIG.
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{static_cast<rlim_t>(l.fileSizeLimit), static_cast<rlim_t>(l.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The exit status tells which step failed: 120 the directory, 119 the account, 121 the exec.
  // _exit leaves the stdio buffers and exit handlers copied from the test process alone.
  if (chdir(l.cwd.c_str()) != 0) _exit(120);
  std::vector<std::string> command;
  if (l.withoutProc) {
    // The settings reach the program alone, not the tools that prepare
    // the namespace; it becomes the user inside it.
    std::vector<std::string> inner{"/usr/bin/env"};
    inner.insert(inner.end(), l.environment.begin(), l.environment.end());
    inner.push_back(l.program);
    inner.insert(inner.end(), l.args.begin(), l.args.end());
    command = withoutProc(l.user, inner);
    command.insert(command.begin(), "/usr/bin/unshare");
  } else {
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    if (l.user && (setgroups(l.user->groups.size(), l.user->groups.data()) != 0 || setgid(l.user->gid) != 0 ||
                   setuid(l.user->uid) != 0))
      _exit(119);
    // putenv keeps the pointer instead of copying, so the strings must live until the exec; they
    // belong to the launch, which does.
    for (const std::string& e : l.environment) putenv(const_cast<char*>(e.c_str()));
    command.push_back(l.program);
    command.insert(command.end(), l.args.begin(), l.args.end());
  }
  // These pointers reach into command's strings, so command must not change from here on. execv
  // needs the closing null and searches no PATH, so the first word has to be a path.
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(121);
}

// A sanitizer build warns that it cannot read /proc; a real report of one
// ends the program with its own status, which the caller sees.
std::string withoutProcWarnings(std::string err) {
  // Removes whole warning lines alone: "==12==WARNING: x" goes, while a line with "==12==ERROR:"
  // stays for the test to see.
  err = std::regex_replace(err, std::regex("==[0-9]+==WARNING: [^\n]*\n"), "");
  err = std::regex_replace(err, std::regex("False positive error reports may follow\n"), "");
  return std::regex_replace(err, std::regex("For details see https://github.com/google/sanitizers/issues/189\n"), "");
}

}  // namespace

RunResult run(const Launch& launch) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe");
  // A program may end before it reads all its input: the write of the rest
  // then fails with EPIPE here instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // A copy of its own input's write end left open in the child would keep it from seeing the end
    // of that input.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    execLaunch(launch);
  }
  // The parent drops the child's ends too; with a write end still open here, the reads below would
  // not come to an end of file.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  // Feed the input while collecting both outputs, so no pipe fills up.
  size_t fed = 0;
  const std::string& input = launch.input;
  // Closing at once gives the program an immediate end of input; -1 marks the pipe as closed for
  // the loop and the cleanup.
  if (input.empty()) close(inPipe[1]), inPipe[1] = -1;
  RunResult result{0, "", ""};
  bool outOpen = true, errOpen = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(launch.timeLimitMs);
  // Ends when both outputs reach their end, not when the program exits: a descendant that still
  // holds one keeps the loop going, up to the time limit.
  while (outOpen || errOpen) {
    int wait = -1;
    if (launch.timeLimitMs > 0) {
      // Computed anew each round, so a program that keeps writing cannot stretch its limit. After
      // the kill, the output gathered so far is kept and the status becomes 128 + 9 = 137.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kill(pid, SIGKILL);
        break;
      }
      wait = static_cast<int>(left.count());
    }
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
    if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
    if (inPipe[1] >= 0) fds[n++] = {inPipe[1], POLLOUT, 0};
    // A timeout or an interrupted poll goes round again, where the deadline decides.
    if (poll(fds, static_cast<nfds_t>(n), wait) <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == inPipe[1]) {
        ssize_t w = write(inPipe[1], input.data() + fed, input.size() - fed);
        if (w > 0) fed += static_cast<size_t>(w);
        // A failed write, as when the program has closed its input, just ends the feeding; the
        // outputs are still collected.
        if (w < 0 || fed == input.size()) close(inPipe[1]), inPipe[1] = -1;
        continue;
      }
      char buffer[65536];
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      bool isOut = fds[i].fd == outPipe[0];
      if (r <= 0) {
        (isOut ? outOpen : errOpen) = false;
        continue;
      }
      (isOut ? result.out : result.err).append(buffer, static_cast<size_t>(r));
    }
  }
  if (inPipe[1] >= 0) close(inPipe[1]);
  close(outPipe[0]);
  close(errPipe[0]);
  result.status = waitStatus(pid);
  if (launch.withoutProc) result.err = withoutProcWarnings(result.err);
  return result;
}

// A failed fork comes back to the caller as -1.
pid_t start(const Launch& launch, bool quiet) {
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    if (quiet) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execLaunch(launch);
  }
  return pid;
}

// Blocks and reaps: exit 3 gives 3, death by SIGKILL gives 137. A pid already reaped gives -1.
int waitStatus(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Looks every 5 ms and counts the sleeps rather than the clock, so the real wait can be somewhat
// longer; a timeout of 0 still looks once.
int waitStatusWithin(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 5) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (got < 0) return -1;
    usleep(5000);
  }
  // If the program ended just after the last look, it is still unreaped, so its pid is not reused
  // and its real status is returned.
  kill(pid, SIGKILL);
  return waitStatus(pid);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& input, const std::vector<std::string>& environment) {
  // Filled by position: the order of Launch's fields counts, and the rest keep their defaults, the
  // time limit among them.
  return run(Launch{program, args, cwd, input, environment});
}

RunResult runProgramAs(const Identity* who, const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd, const std::string& input, const std::vector<std::string>& environment) {
  return run(Launch{program, args, cwd, input, environment, who});
}

pid_t startProgram(const std::string& dir, const std::vector<std::string>& argv, bool quiet) {
  Launch l;
  // at throws on an empty argv, before begin() + 1 could go past its end.
  l.program = argv.at(0);
  l.args.assign(argv.begin() + 1, argv.end());
  l.cwd = dir;
  return start(l, quiet);
}

bool isFailureLine(const std::string& out, int errorNumber) {
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at ", errorNumber);
  static const std::regex shape("Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  // The whole output must be this one line: for error 5 it starts "Runtime error 005 at ", and
  // further text before or after makes it false.
  return out.rfind(head, 0) == 0 && std::regex_match(out, shape);
}

std::string bulletinProgram() { return BULLETIN_PROGRAM; }
std::string setupProgram() { return SETUP_PROGRAM; }
std::string renderProgram() { return RENDER_PROGRAM; }
std::string toolProgram(const std::string& name) { return std::string(TOOLS_DIR) + "/" + name; }
std::string findChromium() {
  // Name by name over the whole PATH: chromium in the last directory wins over google-chrome in
  // the first.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return "";
}
std::string chromiumCommand(const std::string& chromium, const std::string& dir) {
  // Single quotes let the paths hold spaces, but neither path may hold a single quote itself.
  return "'" + chromium + "' --headless --disable-gpu --disable-quic --no-first-run " +
         "--disable-background-networking --disable-component-update --disable-sync --disable-dev-shm-usage " +
         (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" + dir + "/browser'";
}
std::string waitUntilSleepingIn(int pid, std::initializer_list<long> calls, int timeoutMs) {
  std::string proc = "/proc/" + std::to_string(pid);
  std::string seen;
  for (int waited = 0; waited <= timeoutMs; waited += 5) {
    // The state letter follows the command's closing parenthesis.
    std::string stat = readFileBytes(proc + "/stat");
    // The command name may itself hold spaces and parentheses, so the last one counts: in "42 (a)
    // b) S 1" the state is S, two characters after it.
    size_t close = stat.rfind(')');
    char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    std::string syscall = readFileBytes(proc + "/syscall");
    seen = std::string("state ") + state + ", system call " + syscall;
    // A zombie has ended but is not reaped yet. The text returned is not empty, so it cannot be
    // mistaken for success.
    if (state == 'Z' || stat.empty()) return "it ended (" + seen + ")";
    if (state == 'S' || state == 'D') {
      long number = std::strtol(syscall.c_str(), nullptr, 10);
      for (long c : calls)
        if (number == c) return "";
    }
    usleep(5000);
  }
  return seen;
}

// A signal not sent yet looks the same as one taken, so the caller must send it first.
bool waitUntilSignalTaken(int pid, int sig, int timeoutMs) {
  std::string status = "/proc/" + std::to_string(pid) + "/status";
  for (int waited = 0; waited <= timeoutMs; waited += 5) {
    bool pending = false;
    std::string text = readFileBytes(status);
    if (text.empty()) return true;  // gone: the signal was taken
    // Pending signals are listed apart for the thread and for the whole process; either counts.
    // The leading newline ties the name to a line's start.
    for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"}) {
      size_t at = text.find(field);
      if (at == std::string::npos) continue;
      unsigned long long mask = std::strtoull(text.c_str() + at + std::strlen(field), nullptr, 16);
      // Signal n is bit n - 1: for SIGTERM, 15, the mask is 0x4000.
      if (mask & (1ULL << (sig - 1))) pending = true;
    }
    if (text.find("\nState:\tZ") != std::string::npos || !pending) return true;
    usleep(5000);
  }
  return false;
}

long long waitForOpenFile(int pid, const std::string& fragment, int timeoutMs) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    for (const std::string& fd : listDirectory(fds)) {
      char target[4096];
      // readlink adds no terminator, hence the byte kept free. A descriptor closed since the
      // listing fails here and is skipped.
      ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      struct stat st;
      // stat follows the /proc link to the open file itself, so this works for an unnamed or
      // deleted one. A size of 0 is a find too.
      if (std::strstr(target, fragment.c_str()) && stat((fds + "/" + fd).c_str(), &st) == 0) return st.st_size;
    }
    usleep(10000);
  }
  return -1;
}
