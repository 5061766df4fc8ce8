/*
 * Reads and writes whole files, builds hosts and boards from descriptions, and runs programs as
 * child processes. runProgram and runWithoutProc both end in runProgramAs, which feeds the input
 * and collects both outputs in one poll loop, while startProgram returns right after the fork and
 * leaves the waiting to its caller. Helpers that need root report a refusal through why and a
 * null, empty or false result, where the file and process helpers mostly throw. The second account
 * is made at most once per process; its name stays in accountName for the exit handler that
 * deletes it.
 */
#include "tests/helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

extern char** environ;

using namespace hosttext;

// A missing path, a directory or a pipe gives "", the same as an empty file. The check for a
// regular file comes before the open, which could block on a pipe without a writer.
std::string readFileBytes(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Shared by all callers in the process and never deleted, so no destructor runs for it at exit,
// when other statics may be gone already.
files::TextReader& testReader() {
  static auto* reader = new files::TextReader{};
  return *reader;
}

files::OutputFile& testOutput() {
  static auto* output = new files::OutputFile{};
  return *output;
}

// lstat does not follow links, so a dangling link counts as existing too.
bool fileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Sorted, since readdir promises no order and callers compare whole lists. A directory that cannot
// be opened gives an empty list. Leaving out "." and ".." is also what lets removeTree and
// chownTree come to an end.
std::vector<std::string> listDirectory(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// lstat makes a link to a directory count as a link: it is unlinked itself and what it points to
// stays.
void removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A test may have taken its own rights away from the directory; without them it could not be
    // listed or emptied.
    chmod(path.c_str(), 0700);
    for (const std::string& name : listDirectory(path)) removeTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bbs-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path = buffer.data();
}

TempDir::~TempDir() { removeTree(path); }

ChangeDirectory::ChangeDirectory(const std::string& dir) {
  char buffer[4096];
  previous = getcwd(buffer, sizeof buffer) ? buffer : "/";
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
}

ChangeDirectory::~ChangeDirectory() {
  // A destructor must not throw, so a failure is only printed.
  if (chdir(previous.c_str()) != 0) std::perror("chdir back");
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& input, const std::vector<std::string>& environment) {
  return runProgramAs(nullptr, program, args, cwd, input, environment);
}

// Returns once both outputs are closed and the child has ended. Three statuses come from the child
// before the program starts: 119 when it cannot take on the identity, 120 for the directory, 121
// for the exec.
RunResult runProgramAs(const Identity* who, const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd, const std::string& input, const std::vector<std::string>& environment) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe");
  // A program may end before it reads all its input: the write of the rest
  // then fails with EPIPE here instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // the program gets the default, as from a shell
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // The copies on 0 to 2 remain. If the child kept inPipe[1], it would hold its own input open
    // and never read an end of file.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    // Groups, then group, then user: once setuid has given up root, the other two would be
    // refused.
    if (who && (setgroups(who->groups.size(), who->groups.data()) != 0 || setgid(who->gid) != 0 ||
                setuid(who->uid) != 0))
      _exit(119);
    if (chdir(cwd.c_str()) != 0) _exit(120);
    // putenv keeps the pointer and makes no copy; the strings belong to the caller's vector and
    // last until execv.
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  // While the parent held a write end of the output pipes, its reads would never return 0 and the
  // loop would not end.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  // Feed the input while collecting both outputs, so no pipe fills up.
  size_t fed = 0;
  // -1 marks the input as closed and keeps it out of the poll set. Closing it at once lets the
  // program read an end of file.
  if (input.empty()) close(inPipe[1]), inPipe[1] = -1;
  RunResult result{0, "", ""};
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    // Filled anew each round with the ends still open: with the input fed and both outputs open, n
    // is 2.
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
    if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
    if (inPipe[1] >= 0) fds[n++] = {inPipe[1], POLLOUT, 0};
    // Waits without a time limit; a call broken off by a signal is simply made again.
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == inPipe[1]) {
        ssize_t w = write(inPipe[1], input.data() + fed, input.size() - fed);
        if (w > 0) fed += static_cast<size_t>(w);
        // An error ends the feeding just as the last byte does, and what is left of the input is
        // dropped.
        if (w < 0 || fed == input.size()) close(inPipe[1]), inPipe[1] = -1;
        continue;
      }
      char buffer[65536];
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      bool isOut = fds[i].fd == outPipe[0];
      // 0 means that every holder of the write end has closed it; a read error is treated the same
      // way.
      if (r <= 0) {
        (isOut ? outOpen : errOpen) = false;
        continue;
      }
      (isOut ? result.out : result.err).append(buffer, static_cast<size_t>(r));
    }
  }
  // Still open when the program closed both outputs before taking all its input.
  if (inPipe[1] >= 0) close(inPipe[1]);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void makeHost(const std::string& dir, const std::string& description) {
  HostDescription host;
  std::string error;
  // writeHost runs only on a description that parsed, so error holds the reason of the step that
  // failed.
  if (!parseHost(description, host, error) || !writeHost(host, dir, error)) throw std::runtime_error(error);
}

// "a\r\n\nb" gives "a\r" and "": a CR stays, an empty line counts, and the unfinished "b" is
// dropped.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

void makeBoard(const std::string& dir, const std::string& description, const std::vector<std::string>& templateDirs) {
  makeHost(dir, description);
  mkdir((dir + "/output").c_str(), 0755);
  mkdir((dir + "/templates").c_str(), 0755);
  // A name found in two of the directories ends up with the content of the later one. The size
  // test asks for at least one character before ".ans".
  for (const std::string& from : templateDirs)
    for (const std::string& name : listDirectory(from))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ans") == 0)
        writeFileBytes(dir + "/templates/" + name, readFileBytes(from + "/" + name));
}

// Builds the attribute's bytes by hand: 4 for the head and 8 for each of the five entries, 44 in
// all. With perm 2 the user's entry gets 2 and the 0x10 entry 6. An ACL already on the path is
// replaced.
bool setUserAcl(const std::string& path, unsigned uid, unsigned perm) {
  const struct {
    uint16_t tag, perm;
    uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, static_cast<uint16_t>(perm), uid}, {0x04, 4, 0xFFFFFFFF},
                 {0x10, static_cast<uint16_t>(perm | 4), 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
  std::string value(4, '\0');
  value[0] = 2;  // version
  for (const auto& e : entries) {
    // Low byte first, whatever the machine's order: uid 1000 (0x3E8) becomes E8 03 00 00. Just the
    // low byte of perm is stored, enough for permission bits.
    char bytes[8] = {static_cast<char>(e.tag), static_cast<char>(e.tag >> 8), static_cast<char>(e.perm), 0,
                     static_cast<char>(e.id), static_cast<char>(e.id >> 8), static_cast<char>(e.id >> 16),
                     static_cast<char>(e.id >> 24)};
    value.append(bytes, 8);
  }
  return setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

std::string quoted(const std::string& s) {
  return quoteBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string userLine(const std::string& name, int keyU, int keyD, int keyP, const std::string& extra) {
  return "user name=" + quoted(name) + " keyU=" + std::to_string(keyU) + " keyD=" + std::to_string(keyD) +
         " keyP=" + std::to_string(keyP) + " " + extra + "\n";
}

std::string callerLine(const std::string& name, const std::string& extra) {
  return "caller callerName=" + quoted(name) + " " + extra + "\n";
}

std::string tenCallers() {
  std::string s;
  for (int i = 1; i <= 10; ++i) s += callerLine("Caller" + std::to_string(i));
  return s;
}

std::string historyLine(const std::string& fields) { return "history " + fields + "\n"; }

// Number 5 gives the head "Runtime error 005 at ". regex_match must cover all of out, so output
// before or after the line makes this false, and so does a number of more than three digits.
bool isFailureLine(const std::string& out, int errorNumber) {
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at ", errorNumber);
  static const std::regex shape("Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  return out.rfind(head, 0) == 0 && std::regex_match(out, shape);
}

std::string bulletinProgram() { return BULLETIN_PROGRAM; }
std::string setupProgram() { return SETUP_PROGRAM; }
std::string renderProgram() { return RENDER_PROGRAM; }
std::string toolProgram(const std::string& name) { return std::string(TOOLS_DIR) + "/" + name; }

// Looks every 10 ms and at least once, even with a timeout of 0. The count adds up the sleeps
// alone, so the real wait can be somewhat longer. A process that has ended lists no files and runs
// into the timeout.
long long waitForOpenFile(int pid, const std::string& fragment, int timeoutMs) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    for (const std::string& fd : listDirectory(fds)) {
      char target[4096];
      ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
      // The descriptor may have been closed since the listing.
      if (n <= 0) continue;
      target[n] = '\0';
      struct stat st;
      // stat goes through the /proc link to the open file itself, so it works for a file that has
      // no name any more.
      if (std::strstr(target, fragment.c_str()) && stat((fds + "/" + fd).c_str(), &st) == 0) return st.st_size;
    }
    usleep(10000);
  }
  return -1;
}

namespace {

// Empty as long as there is no account for removeAccount to delete.
char accountName[32];

// useradd and userdel take a lock on /etc/passwd: tests that run at the
// same time wait for each other.
bool runWithRetries(const std::string& command) {
  // Up to 50 tries with 100 ms after each failed one: about 5 seconds of waiting, plus the time of
  // the commands.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::system(command.c_str()) == 0) return true;
    usleep(100000);
  }
  return false;
}

// The account, its group and its shadow entry go when the test process
// ends: nothing of the test stays on the machine.
void removeAccount() {
  if (accountName[0]) runWithRetries(std::string("userdel ") + accountName + " >/dev/null 2>&1");
}

}  // namespace

// made is set only after every step has worked, so a later call tries again after a failure. The
// pointer stays valid until the process ends.
const Identity* otherAccount(std::string* why) {
  static Identity other;
  static bool made = false;
  if (made) return &other;
  if (geteuid() != 0) {
    *why = "needs root to create and become a second, unprivileged account";
    return nullptr;
  }
  // A system account of this process alone, without a home: the files it
  // makes live in the test's temporary directories.
  std::snprintf(accountName, sizeof accountName, "bbs-test-%d", static_cast<int>(getpid()));
  if (!runWithRetries(std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") + accountName +
                      " >/dev/null 2>&1")) {
    *why = std::string("useradd could not create the account ") + accountName;
    // Keeps removeAccount from deleting an account that this process did not create.
    accountName[0] = '\0';
    return nullptr;
  }
  // Registered before the lookup, so the account is removed even if getpwnam does not find it.
  std::atexit(removeAccount);
  passwd* pw = getpwnam(accountName);
  if (!pw) {
    *why = std::string("no account ") + accountName;
    return nullptr;
  }
  other.uid = pw->pw_uid;
  other.gid = pw->pw_gid;
  // Its own group alone: setgroups in runProgramAs then drops the supplementary groups of root.
  other.groups = {pw->pw_gid};
  made = true;
  return &other;
}

bool testsMustRun() {
  const char* ci = std::getenv("CI");
  return geteuid() == 0 || (ci && std::strcmp(ci, "true") == 0);
}

// execv searches no PATH, and a relative args[0] is looked up from dir, since chdir comes first. A
// failed chdir or exec shows up as status 120 or 121 when the caller waits; a failed fork returns
// -1.
pid_t startProgram(const std::string& dir, const std::vector<std::string>& args, bool quiet) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    if (quiet) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  return pid;
}

std::vector<const Identity*> rootAndSecondAccount(std::string* why) {
  if (geteuid() != 0) {
    *why = "needs root to plant another account's files";
    return {};
  }
  // nullptr stands for root and comes first. If the account cannot be made, the list holds root
  // alone and why has the reason.
  std::vector<const Identity*> all{nullptr};
  if (const Identity* other = otherAccount(why)) all.push_back(other);
  return all;
}

// lchown changes a link itself, and links are not entered, so nothing outside the tree changes
// hands.
void chownTree(const std::string& path, unsigned uid, unsigned gid) {
  lchown(path.c_str(), uid, gid);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  for (const std::string& name : listDirectory(path)) chownTree(path + "/" + name, uid, gid);
}

// A sanitizer build reads its options from /proc/self/environ, so that one
// file is there, with the leak checker (which needs /proc) off.
std::vector<std::string> withoutProc(const Identity* who, const std::vector<std::string>& command) {
  std::string become = who ? "exec setpriv --reuid=" + std::to_string(who->uid) +
                                 " --regid=" + std::to_string(who->gid) + " --clear-groups \"$@\""
                           : "exec \"$@\"";
  // The && chain starts the command only if /proc was really covered. The last "sh" becomes $0, so
  // "$@" is exactly the command with its words kept apart, and exec makes its status the one the
  // caller sees.
  std::vector<std::string> args{"-m", "/bin/sh", "-c",
                                "mount -t tmpfs none /proc && mkdir /proc/self && "
                                "printf 'ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:verify_asan_link_order=0\\000' "
                                ">/proc/self/environ && " +
                                    become,
                                "sh"};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

bool hidingProcWorks(std::string* why) {
  if (geteuid() != 0) {
    *why = "needs root for a mount namespace";
    return false;
  }
  // -1 until tried. The outcome and its reason are kept, so the namespace is tried once per
  // process and later calls repeat the answer.
  static int works = -1;
  static std::string reason;
  if (works < 0) {
    RunResult r = runProgram("/usr/bin/unshare", withoutProc(nullptr, {"/bin/true"}), "/");
    works = r.status == 0;
    if (!works) reason = "unshare -m could not hide /proc: " + r.err;
  }
  *why = reason;
  return works == 1;
}

RunResult runWithoutProc(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                         const std::string& input, const std::vector<std::string>& environment) {
  // The settings reach the program alone, not the tools that prepare the
  // namespace (a preloaded library would count their calls too).
  std::vector<std::string> command{"/usr/bin/env"};
  // env takes NAME=value words up to the first word without "=", which it runs, so the settings
  // must come before the program.
  command.insert(command.end(), environment.begin(), environment.end());
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  RunResult r = runProgram("/usr/bin/unshare", withoutProc(nullptr, command), cwd, input);
  // A sanitizer build warns that it cannot read /proc; a real report of
  // one ends the program with its own status, which the caller sees.
  r.err = std::regex_replace(r.err, std::regex("==[0-9]+==WARNING: [^\n]*\n"), "");
  // These follow-up lines carry no "==pid==" mark, so the pattern above does not remove them.
  r.err = std::regex_replace(r.err, std::regex("False positive error reports may follow\n"), "");
  r.err = std::regex_replace(r.err, std::regex("For details see https://github.com/google/sanitizers/issues/189\n"), "");
  return r;
}
