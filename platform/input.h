// Opening and reading files (input_posix.cc): templates, "top10.cfg",
// the host's record files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pstring.h"
#include "platform/paths.h"

namespace platform {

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

// Opens again a file that openForReading opened before, without asking
// again what kind of file it is (a template read once per user).
int reopenForReading(const PString& path, int* fd);

// Opens a host file or "install.ans": files of records or of a known size,
// so only a regular file is taken (5 otherwise) and the open never waits.
// Only reads are ever made, but a file without write permission or without
// any write bit (the read-only attribute, also for root) is refused with 5.
int openWritableForReading(const PString& path, int* fd);

// The same for a path with slashes; needWrite false for a tool that only
// reads a host (the write permission is not asked).
int openRecords(const char* path, Spelling spelling, bool needWrite, int* fd);

int fileSize(int fd, int64_t* size);

// One read of up to count bytes (a regular file gives fewer only at its end).
int readOnce(int fd, void* buffer, size_t count, size_t* got);

// Reads until count bytes or the end (a read of 0 bytes): pipes and devices.
int readFull(int fd, void* buffer, size_t count, size_t* got);

int closeFile(int fd);

// Reads up to count bytes at offset without moving the file position.
int readAt(int fd, int64_t offset, void* buffer, size_t count, size_t* got);

// Looks for an entry of any kind in the current directory, in the same
// letter-case rule as opening. The size is cut to the signed 32-bit range.
int findEntry(const PString& name, bool* found, int32_t* size);

// The same for a plain Linux path, taken as it is spelled: whether any
// entry (a dangling link too) is there.
int findPath(const char* path, bool* found);

// Whether nothing at all is at path (the system says so, ENOENT), noting
// nothing: for a message that says what to install.
bool nothingAt(const char* path);

// What is at a plain path, as a look at it (with followLinks, through a
// link) sees it, with no rule: a tool's report of a folder. A path missing
// on the way is missing; another failure is noted ("examine").
enum class PathSeen { kMissing, kDirectory, kOther };
int examinePath(const char* path, bool followLinks, PathSeen* seen);

// The owner and mode of what is at path (through a link), noting nothing:
// for a message that says what to change. False when it cannot be seen.
bool ownerAndMode(const char* path, uint32_t* owner, uint32_t* mode);

}  // namespace platform
