// The second account of the tests that need one: created when they run as
// root, removed with its files' owner entry when the test process ends.
#pragma once

#include <string>
#include <vector>

// Who a program runs as: a user, its group and its supplementary groups.
struct Identity {
  unsigned uid, gid;
  std::vector<unsigned> groups;
};

// Where a test must be able to run: as root, or with CI=true. There a
// missing tool or account fails the test instead of skipping it, so that
// a green run never hides a test that did not run.
bool testsMustRun();

// Whether the tests run as root and may act as root: not where the build
// asks every test that needs more than the build itself to skip
// (BULLETIN_TESTS_MAY_SKIP=1, as the Debian package's build does).
bool runningAsRoot();

#define SKIP_OR_FAIL(why)                                                     \
  do {                                                                        \
    if (testsMustRun()) FAIL() << (why) << " (required as root or with CI=true)"; \
    GTEST_SKIP() << (why);                                                    \
  } while (0)

// A second, unprivileged account, created when the tests run as root;
// nullptr (with the reason) where that cannot be done.
const Identity* otherAccount(std::string* why);

// A third such account, for the tests where two accounts besides root
// meet (one's file in the other's board).
const Identity* thirdAccount(std::string* why);

// The account's name in the account database.
std::string accountName(const Identity& who);

// Who the shared-host tests run the programs as: root itself (nullptr)
// and the second account; empty, with the reason, when not root.
std::vector<const Identity*> rootAndSecondAccount(std::string* why);

// The name of who (nullptr: root) in a test's messages.
inline const char* nameOf(const Identity* who) { return who ? "second account" : "root"; }

// A test's loop over root and the second account, as w.
#define FOR_EACH_RUNNER(w)                                             \
  std::string why_;                                                    \
  std::vector<const Identity*> runners_ = rootAndSecondAccount(&why_); \
  if (runners_.empty()) SKIP_OR_FAIL(why_);                            \
  for (const Identity* w : runners_)

// The second account as var, or the test is skipped (or fails where it must run).
#define NEED_SECOND_ACCOUNT(var)              \
  std::string why_;                           \
  const Identity* var = otherAccount(&why_);  \
  if (!var) SKIP_OR_FAIL("second account: " + why_)

// The arguments of /usr/bin/unshare that run command as who (nullptr:
// root) in a private mount namespace where /proc is hidden, so that no
// unnamed new file can be linked and the programs take named ones.
std::vector<std::string> withoutProc(const Identity* who, const std::vector<std::string>& command);
bool hidingProcWorks(std::string* why);
