#include "tests/support/accounts.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/programs.h"

namespace {

// The test accounts: [0] the second, [1] the third.
constexpr int kAccounts = 2;
char accountNames[kAccounts][40];
// useradd and userdel take a lock on /etc/passwd: tests that run at the
// same time wait for each other.
bool runWithRetries(const std::string& command) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::system(command.c_str()) == 0) return true;
    usleep(100000);
  }
  return false;
}
// The accounts, their groups and their shadow entries go when the test
// process ends: nothing of the test stays on the machine.
void removeAccounts() {
  for (char* name : accountNames)
    if (name[0]) runWithRetries(std::string("userdel ") + name + " >/dev/null 2>&1");
}

const Identity* testAccount(int k, std::string* why) {
  static Identity made[kAccounts];
  static bool exists[kAccounts];
  static bool removalSet = false;
  if (exists[k]) return &made[k];
  if (!runningAsRoot()) {
    *why = "needs root to create and become another, unprivileged account";
    return nullptr;
  }
  // A system account of this process alone, without a home: the files it
  // makes live in the test's temporary directories.
  char* name = accountNames[k];
  std::snprintf(name, sizeof accountNames[k], k == 0 ? "bbs-test-%d" : "bbs-test-%d-%d", static_cast<int>(getpid()),
                k + 2);
  if (!runWithRetries(std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") + name +
                      " >/dev/null 2>&1")) {
    *why = std::string("useradd could not create the account ") + name;
    name[0] = '\0';
    return nullptr;
  }
  if (!removalSet) std::atexit(removeAccounts);
  removalSet = true;
  passwd* pw = getpwnam(name);
  if (!pw) {
    *why = std::string("no account ") + name;
    return nullptr;
  }
  made[k].uid = pw->pw_uid;
  made[k].gid = pw->pw_gid;
  made[k].groups = {pw->pw_gid};
  exists[k] = true;
  return &made[k];
}

}  // namespace
const Identity* otherAccount(std::string* why) { return testAccount(0, why); }
const Identity* thirdAccount(std::string* why) { return testAccount(1, why); }
std::string accountName(const Identity& who) {
  passwd* pw = getpwuid(who.uid);
  return pw ? pw->pw_name : std::to_string(who.uid);
}
bool testsMayOnlySkip() {
  const char* v = std::getenv("BULLETIN_TESTS_MAY_SKIP");
  return v && *v && std::strcmp(v, "0") != 0;
}
bool runningAsRoot() { return geteuid() == 0 && !testsMayOnlySkip(); }
bool testsMustRun() {
  if (testsMayOnlySkip()) return false;
  const char* ci = std::getenv("CI");
  return geteuid() == 0 || (ci && std::strcmp(ci, "true") == 0);
}
std::vector<const Identity*> rootAndSecondAccount(std::string* why) {
  if (!runningAsRoot()) {
    *why = "needs root to plant another account's files";
    return {};
  }
  std::vector<const Identity*> all{nullptr};
  if (const Identity* other = otherAccount(why)) all.push_back(other);
  return all;
}
// A sanitizer build reads its options from /proc/self/environ, so that one
// file is there, with the leak checker (which needs /proc) off.
std::vector<std::string> withoutProc(const Identity* who, const std::vector<std::string>& command) {
  std::string become = who ? "exec setpriv --reuid=" + std::to_string(who->uid) +
                                 " --regid=" + std::to_string(who->gid) + " --clear-groups \"$@\""
                           : "exec \"$@\"";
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
  if (!runningAsRoot()) {
    *why = "needs root for a mount namespace";
    return false;
  }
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
