// Shared pieces of the tests: temporary directories, files as byte
// strings, hosts from descriptions, and running the built programs.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/output_file.h"
#include "common/text_reader.h"
#include <vector>

#include "tools/host_text.h"

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
std::vector<std::string> listDirectory(const std::string& dir);

// The reader and the output that a test's calls of the config's and the
// programs' steps go through (a program's main makes its own).
files::TextReader& testReader();
files::OutputFile& testOutput();

// A fresh directory, removed with everything in it at the end of the test.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Changes into a directory for the length of a scope.
struct ChangeDirectory {
  explicit ChangeDirectory(const std::string& dir);
  ~ChangeDirectory();
  std::string previous;
};

struct RunResult {
  int status;       // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;
};

// Runs program with the arguments in cwd, standard input from input.
// environment: extra NAME=value entries.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& input = "", const std::vector<std::string>& environment = {});

// Where a test must be able to run: as root, or with CI=true. There a
// missing tool or account fails the test instead of skipping it, so that
// a green run never hides a test that did not run.
bool testsMustRun();

#define SKIP_OR_FAIL(why)                                                     \
  do {                                                                        \
    if (testsMustRun()) FAIL() << (why) << " (required as root or with CI=true)"; \
    GTEST_SKIP() << (why);                                                    \
  } while (0)

// Starts argv (argv[0] the program's path) in dir without waiting, its
// standard input from /dev/null, and with quiet its output and errors there
// too; the caller waits for the process id.
pid_t startProgram(const std::string& dir, const std::vector<std::string>& argv, bool quiet);

// Who a program runs as: a user, its group and its supplementary groups.
struct Identity {
  unsigned uid, gid;
  std::vector<unsigned> groups;
};

RunResult runProgramAs(const Identity* who, const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd, const std::string& input = "",
                       const std::vector<std::string>& environment = {});

// A second, unprivileged account, created when the tests run as root;
// nullptr (with the reason) where that cannot be done.
const Identity* otherAccount(std::string* why);

// Who the shared-host tests run the programs as: root itself (nullptr)
// and the second account; empty, with the reason, when not root.
std::vector<const Identity*> rootAndSecondAccount(std::string* why);

// The arguments of /usr/bin/unshare that run command as who (nullptr:
// root) in a private mount namespace where /proc is hidden, so that no
// unnamed new file can be linked and the programs take named ones.
std::vector<std::string> withoutProc(const Identity* who, const std::vector<std::string>& command);
bool hidingProcWorks(std::string* why);
RunResult runWithoutProc(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                         const std::string& input = "", const std::vector<std::string>& environment = {});

// Sets an access ACL on path that gives uid the permission bits perm
// (4 read, 2 write), with a mask that lets them through, as
// setfacl -m u:UID:PERM would; false where the file system takes none.
bool setUserAcl(const std::string& path, unsigned uid, unsigned perm);

// Gives a directory tree, links included, to an id.
void chownTree(const std::string& path, unsigned uid, unsigned gid);

// Builds a host from a description into dir (dies on a bad description).
void makeHost(const std::string& dir, const std::string& description);

// A board in dir: the host of description (as makeHost), an empty
// output/, and in templates/ every .ans file of the directories given.
void makeBoard(const std::string& dir, const std::string& description, const std::vector<std::string>& templateDirs);

// Description lines for the common records.
std::string userLine(const std::string& name, int keyU = 0, int keyD = 0, int keyP = 0, const std::string& extra = "");
std::string callerLine(const std::string& name, const std::string& extra = "");
std::string tenCallers();
std::string historyLine(const std::string& fields);

std::string quoted(const std::string& s);

// The lines of text, each ended by LF (without it); a last piece with no
// line end is left out.
std::vector<std::string> splitLines(const std::string& text);

// The failure line for an error number, without the location.
bool isFailureLine(const std::string& out, int errorNumber);

// Waits up to timeoutMs until process pid has a file open whose path holds
// fragment (an unnamed new output shows as "/dir/#inode (deleted)");
// returns its size then, or -1.
long long waitForOpenFile(int pid, const std::string& fragment, int timeoutMs);

std::string bulletinProgram();
std::string setupProgram();
std::string renderProgram();
// The host tools of the build tree, by their short names.
std::string toolProgram(const std::string& name);
