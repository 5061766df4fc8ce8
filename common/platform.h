// The seam to the operating system. Paths arrive in the host's spelling
// (backslashes, any letter case). Calls that can fail return one of the
// programs' error numbers, 0 on success, and note the reason for the
// failure stop's second line (diagnostic.h). One POSIX implementation:
// platform_posix.cc (reading), platform_replace_posix.cc and
// safe_walk_posix.cc (creating), platform_signals_posix.cc (signals).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pstring.h"

namespace platform {

// Room for a path on this system, its NUL included.
constexpr size_t kLinuxPathMax = 4096;

// How a path is spelled: the host's names ("top10.cfg" and its values,
// bulletin's words) take a missing component in another letter case; a
// Linux tool's command line names files exactly, with slashes.
enum class Spelling { kHost, kExact };

// Every file is reached by the link rule: a symbolic link on the way is
// followed only when the running user or root owns it, or when its owner
// owns what it leads to (5 otherwise, before anything is opened). A path
// of this process's own descriptor (/dev/stdout, /dev/fd/N) is that
// descriptor.

// A judgement of what an open found, made on the opened descriptor before
// anything waits (a FIFO's writer) or is read: fd is the open file,
// folderFd the directory that holds it (-1 for a standard stream). A
// status other than 0, with its reason noted, refuses the open.
struct OpenJudge {
  int (*judge)(void* user, int fd, int folderFd);
  void* user;
};

// Opens a template or "top10.cfg" for reading only, without waiting at the
// open: a regular file, /dev/null, or a FIFO of the running user's or
// root's, for which the run waits for its writer's first bytes. Any other
// kind (another account's FIFO, a socket, any other device) is refused
// with 5. An empty path is standard input. *regular tells whether one
// short read means the end of the file. judge, when given, is asked
// before the wait.
int openForReading(const PString& path, int* fd, bool* regular, const OpenJudge* judge = nullptr);

// The same for a path as a Linux tool takes it (slashes already).
int openInput(const char* path, Spelling spelling, int* fd, bool* regular, const OpenJudge* judge = nullptr);

// What a probe open found (bulletin --check).
enum class InputSeen { kRegular, kFifo, kOther };

// Opens as openForReading does, by the same rule and with the same
// refusals and judge, but never waits and reads nothing but a regular
// file: for anything else *fd is -1 and *seen says what it is, for the
// check to say what a run would do with it.
int probeForReading(const PString& path, int* fd, InputSeen* seen, const OpenJudge* judge = nullptr);

// Opens again a file that openForReading opened before, without asking
// again what kind of file it is (a template read once per user).
int reopenForReading(const PString& path, int* fd);

// Opens a host file or "install.ans": files of records or of a known size,
// so only a regular file is taken (5 otherwise) and the open never waits.
// Only reads are ever made, but a file without write permission or without
// any write bit (the read-only attribute, also for root) is refused with 5.
int openForReadWrite(const PString& path, int* fd);

// The same for a path with slashes; needWrite false for a tool that only
// reads a host (the write permission is not asked).
int openRecords(const char* path, Spelling spelling, bool needWrite, int* fd);

int fileSize(int fd, int64_t* size);

// One read of up to count bytes (a regular file gives fewer only at its end).
int readOnce(int fd, void* buffer, size_t count, size_t* got);

// Reads until count bytes or the end (a read of 0 bytes): pipes and devices.
int readFull(int fd, void* buffer, size_t count, size_t* got);

// Writes all count bytes or fails: 101 when fewer bytes could be stored.
int writeBytes(int fd, const void* buffer, size_t count);

// The one write loop: all count bytes, again after a signal. Returns 0 or
// the errno of the failure (ENOSPC when a write stored nothing; EINTR when
// stopAtBreak and a break is pending). It notes nothing and, unless
// stopAtBreak, writes through a pending break, so the failure stop and the
// terminal's reset can use it.
int writeAll(int fd, const void* buffer, size_t count, bool stopAtBreak);

int closeFile(int fd);

// Reads up to count bytes at offset without moving the file position.
int readAt(int fd, int64_t offset, void* buffer, size_t count, size_t* got);

// A created file. A regular target gets a new file beside it (unnamed where
// the file system allows) that commitReplace puts in its place once it is
// complete, so the former content survives every failure and every signal;
// the new file then takes the target's owner, group, permission bits and
// extended attributes (its ACL among them) as far as the running user may
// set them, but never set-id bits or file capabilities.
// Standard output, a descriptor of this process, devices, FIFOs and
// targets that cannot be renamed over are written in place. Where a rename
// is refused (a sticky directory), only a file of the running user's own
// is written in place; a FIFO or device must belong to the running user or
// root.
struct Replacement {
  int fd;
  int dirFd;         // the directory that holds the target; -1 when written in place
  int targetFd;      // the target itself, for its extended attributes; -1 when none
  bool isStdout;
  bool inPlace;      // no new file: the target itself is written
  bool unnamed;      // the new file has no name yet (O_TMPFILE)
  bool keepMode;     // target existed: its mode, group and owner go to the new file
  uint32_t mode;
  uint32_t owner, group;
  char tempName[256];    // the new file's name in dirFd while it has one
  char targetName[256];  // the target's name in dirFd
  char shownPath[kLinuxPathMax];
  int64_t written;   // bytes handed to startWriteback
};

int beginReplace(const PString& path, Replacement* r);

// The same for a path with slashes (a Linux tool's -o, say).
int beginReplacePath(const char* path, Spelling spelling, Replacement* r);

// What a probe of an output (bulletin --check) is told besides a failure:
// each directory on the way that another account may write, when the run
// is root's (that account could replace what root writes), and a regular
// target that would be written in place, for want of a new file in its
// directory (stopped midway, the run would leave it half written).
struct OutputWatch {
  void (*openToOthers)(void* user, const char* walked, uint32_t owner, uint32_t mode);
  void (*inPlace)(void* user, const char* shown);
  void* user;
};

// Everything beginReplace does before it creates or opens anything (the
// walk, the refusals, whether a new file can be made beside the target or
// it would be written in place), and no more: r then holds no descriptor.
int prepareReplace(const PString& path, Replacement* r, const OutputWatch& watch);

// A directory value of "top10.cfg" as every run needs it: there (3 when it
// is not), and for the outputs (forOutputs) watched as a target's way is.
int probeFolder(const PString& path, bool forOutputs, const OutputWatch& watch);

// Tells the system to start writing the count bytes just written to the
// new file, so that the sync at commitReplace finds little left to do.
void startWriteback(Replacement& r, size_t count);
int commitReplace(Replacement* r);
// Removes the new file. Async-signal-safe.
void abandonReplace(Replacement* r);

// Makes the directory at path (slashes) unless it is there, by the link
// rule; 3 for a directory missing on the way, 5 when path is no directory.
int makeDirectory(const char* path, Spelling spelling);

// Looks for an entry of any kind in the current directory, in the same
// letter-case rule as opening. The size is cut to the signed 32-bit range.
int findEntry(const PString& name, bool* found, int32_t* size);

// The same for a plain Linux path, taken as it is spelled: whether any
// entry (a dangling link too) is there.
int findPath(const char* path, bool* found);

// What a run as root became (account_posix.cc).
struct AccountChange {
  bool changed = false;  // root took on another account
  uint32_t uid = 0;      // the user the run is now
};

// Run by root (effective user id 0), with fd the open "top10.cfg" and
// folderFd the directory that holds it (-1: the current one): the file is
// trusted only as far as the directories through which it is reached (the
// current one and folderFd) let no account but its owner and root replace
// it (othersMayReplaceIn), or the run stops with 5, the reason naming the
// directory, its owner and mode, and the mend. Then, when the file belongs
// to another account, the run becomes that account (its groups from the
// account database, then its group and user ids, real, effective and
// saved) and makes sure it cannot become root again; a root-owned file
// that another account may write is refused with 5, and so is an owner
// without an account. Anyone else goes on unchanged. shown names the file
// in the reason.
int takeOnOwner(int fd, int folderFd, const char* shown, AccountChange* change);

// Run by root on a host tool's directory path (slashes): when it exists
// and belongs to another account, the tool becomes that account as
// takeOnOwner does, before it opens anything there; an existing directory
// of root's that another account may write is refused with 5. A missing
// one is left to the tool. Anyone else goes on unchanged.
int takeOnDirectoryOwner(const char* path, AccountChange* change);

// "name (uid N)", or "uid N" for an id without an account; quoted.
void describeAccount(uint32_t uid, char* out, size_t room);

void writeStandardOutput(const void* bytes, size_t count);
void writeStandardError(const void* bytes, size_t count);

[[noreturn]] void exitNow(int status);

// What Ctrl-C does: bulletin ends at once with 255; setup notes the break,
// which its console reports where a key is read; a wait inside this layer
// that a noted break interrupts (the open of a FIFO, say) fails with EINTR,
// and its caller asks breakPending().
enum class BreakAction { kEndAtOnce, kNote };

// Every signal whose default action ends the program runs the program's
// stop (stop.h) in its signal-safe form and then ends it by that signal;
// SIGXFSZ is ignored, so that a write beyond the file size limit fails
// with EFBIG. The table is in platform_signals_posix.cc.
void installSignalHandlers(BreakAction action);

bool breakPending();

// Raises sig with its default action, from inside its own handler too.
void raiseWithDefaultAction(int sig);

// The host path with every backslash as a slash, as messages name it; a
// NUL ends the name. out has room for kLinuxPathMax bytes.
void slashPath(const PString& path, char* out);

// Resolves a host path to the name to use on this system: backslashes
// become slashes, and a component that does not exist as written is taken
// in another letter case when exactly such an entry exists. Exposed for tests.
void resolvePath(const PString& path, char* out);

// Maps an errno value to an error number; writing selects 160 for EIO.
int errorForErrno(int err, bool writing);

}  // namespace platform
