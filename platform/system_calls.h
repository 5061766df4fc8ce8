// Every system call of the programs (the platform layer, the host tools,
// the terminal, the signals and the identity calls) goes through one table
// of named entries. Built for the tests (BULLETIN_TESTING), a test can
// then fail call number k of any kind from inside the process, and count
// the calls that a run makes; the calls themselves are the system's, in
// the table unless a test puts another in their place. The few that
// cannot fail are counted by entry but never made to fail. The installed
// programs' table holds the system's calls and nothing more.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>

// name, result, parameters, arguments: one line per entry of the table.
#define PLATFORM_SYSTEM_CALLS(X)                                                                              \
  X(openat, int, (int dir, const char* path, int flags, mode_t mode), (dir, path, flags, mode))              \
  X(read, ssize_t, (int fd, void* buffer, size_t count), (fd, buffer, count))                                \
  X(pread, ssize_t, (int fd, void* buffer, size_t count, off_t offset), (fd, buffer, count, offset))         \
  X(write, ssize_t, (int fd, const void* buffer, size_t count), (fd, buffer, count))                         \
  X(close, int, (int fd), (fd))                                                                              \
  X(fstat, int, (int fd, struct stat* st), (fd, st))                                                         \
  X(fstatat, int, (int dir, const char* path, struct stat* st, int flags), (dir, path, st, flags))           \
  X(fstatfs, int, (int fd, struct statfs* st), (fd, st))                                                     \
  X(faccessat, int, (int dir, const char* path, int mode, int flags), (dir, path, mode, flags))              \
  X(access, int, (const char* path, int mode), (path, mode))                                                 \
  X(fchmod, int, (int fd, mode_t mode), (fd, mode))                                                          \
  X(fchown, int, (int fd, uid_t owner, gid_t group), (fd, owner, group))                                     \
  X(fcntl, int, (int fd, int command, int argument), (fd, command, argument))                                \
  X(readlinkat, ssize_t, (int dir, const char* path, char* buffer, size_t room), (dir, path, buffer, room))   \
  X(linkat, int, (int from, const char* a, int to, const char* b, int flags), (from, a, to, b, flags))       \
  X(renameat, int, (int from, const char* a, int to, const char* b), (from, a, to, b))                       \
  X(unlinkat, int, (int dir, const char* path, int flags), (dir, path, flags))                               \
  X(mkdirat, int, (int dir, const char* path, mode_t mode), (dir, path, mode))                               \
  X(fchdir, int, (int fd), (fd))                                                                             \
  X(fsync, int, (int fd), (fd))                                                                              \
  X(flock, int, (int fd, int operation), (fd, operation))                                                    \
  X(fdopendir, DIR*, (int fd), (fd))                                                                         \
  X(readdir, dirent*, (DIR * directory), (directory))                                                        \
  X(closedir, int, (DIR * directory), (directory))                                                           \
  X(flistxattr, ssize_t, (int fd, char* list, size_t room), (fd, list, room))                               \
  X(listxattr, ssize_t, (const char* path, char* list, size_t room), (path, list, room))                    \
  X(fgetxattr, ssize_t, (int fd, const char* name, void* value, size_t room), (fd, name, value, room))       \
  X(getxattr, ssize_t, (const char* path, const char* name, void* value, size_t room), (path, name, value, room)) \
  X(fsetxattr, int, (int fd, const char* name, const void* value, size_t size, int flags), (fd, name, value, size, flags)) \
  X(fremovexattr, int, (int fd, const char* name), (fd, name))                                               \
  X(setresuid, int, (uid_t real, uid_t effective, uid_t saved), (real, effective, saved))                    \
  X(setresgid, int, (gid_t real, gid_t effective, gid_t saved), (real, effective, saved))                    \
  X(initgroups, int, (const char* user, gid_t group), (user, group))                                         \
  X(getpwuid_r, int, (uid_t uid, struct passwd* entry, char* buffer, size_t room, struct passwd** found),     \
    (uid, entry, buffer, room, found))                                                                       \
  X(getgrgid_r, int, (gid_t gid, struct group* entry, char* buffer, size_t room, struct group** found),       \
    (gid, entry, buffer, room, found))                                                                       \
  X(getpwent_r, int, (struct passwd* entry, char* buffer, size_t room, struct passwd** found),                \
    (entry, buffer, room, found))                                                                            \
  X(readlink, ssize_t, (const char* path, char* buffer, size_t room), (path, buffer, room))                   \
  X(getcwd, char*, (char* buffer, size_t room), (buffer, room))                                              \
  X(sync_file_range, int, (int fd, off64_t offset, off64_t count, unsigned flags), (fd, offset, count, flags)) \
  X(isatty, int, (int fd), (fd))                                                                             \
  X(poll, int, (struct pollfd* fds, nfds_t count, int timeout), (fds, count, timeout))                       \
  X(ioctl, int, (int fd, unsigned long request, void* argument), (fd, request, argument))                    \
  X(tcgetattr, int, (int fd, struct termios* modes), (fd, modes))                                            \
  X(tcsetattr, int, (int fd, int when, const struct termios* modes), (fd, when, modes))                     \
  X(clock_gettime, int, (clockid_t clock, struct timespec* now), (clock, now))                               \
  X(nanosleep, int, (const struct timespec* wait, struct timespec* left), (wait, left))                       \
  X(sigaction, int, (int sig, const struct sigaction* action, struct sigaction* old), (sig, action, old))     \
  X(sigprocmask, int, (int how, const sigset_t* set, sigset_t* old), (how, set, old))                        \
  X(signal, sighandler_t, (int sig, sighandler_t handler), (sig, handler))                                    \
  X(raise, int, (int sig), (sig))

// The calls that cannot fail.
#define PLATFORM_SURE_CALLS(X)        \
  X(geteuid, uid_t, (), ())           \
  X(getuid, uid_t, (), ())            \
  X(getpid, pid_t, (), ())            \
  X(umask, mode_t, (mode_t mask), (mask))    \
  X(setpwent, void, (), ())           \
  X(endpwent, void, (), ())

namespace platform::sys {

#define PLATFORM_DECLARE_CALL(name, result, parameters, arguments) result name parameters;
PLATFORM_SYSTEM_CALLS(PLATFORM_DECLARE_CALL)
PLATFORM_SURE_CALLS(PLATFORM_DECLARE_CALL)
#undef PLATFORM_DECLARE_CALL

// The entries' names in the table's order; null past the last.
const char* callName(int index);

// The rest is built only for the tests (BULLETIN_TESTING).

// Puts function (of the entry's own type) in the place of the call named
// name; null puts the system's call back. False for an unknown name.
bool setCall(const char* name, void* function);

// Calls made through the table since the last resetCalls, in all and
// through the entry of that index.
long long callsMade();
long long callsMadeOf(int index);
void resetCalls();

// From the next call on, call number k (counted from 1) fails with err
// and returns as that call fails (-1 or null); k 0 fails none. The name
// of the call that failed, once one has, for messages.
void failCall(long long k, int err);
const char* failedCallName();

}  // namespace platform::sys
