// The seam to the operating system. Paths arrive in the host's spelling
// (backslashes, any letter case); every call returns one of the programs'
// error numbers, 0 on success. One POSIX implementation: platform_posix.cc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pstring.h"

namespace platform {

constexpr size_t kMaxPath = 4096;

// Opens an existing file for reading only. An empty path is standard input.
// regular tells whether a short read means the end of the file.
int openForReading(const PString& path, int* fd, bool* regular);

// Opens again a file that openForReading opened before, without asking
// again what kind of file it is (a template read once per user).
int reopenForReading(const PString& path, int* fd);

// Opens an existing file that the host would open for reading and writing.
// Only reads are ever made, but a file without write permission or without
// any write bit (the read-only attribute, also for root) is refused with 5.
int openForReadWrite(const PString& path, int* fd);

int fileSize(int fd, int64_t* size);

// Reads up to count bytes; *got below count means the end was reached
// (after one read for a regular file, after a read of 0 bytes otherwise).
int readBytes(int fd, void* buffer, size_t count, bool regular, size_t* got);

// Writes all count bytes or fails: 101 when fewer bytes could be stored.
int writeBytes(int fd, const void* buffer, size_t count);

int closeFile(int fd);

// Reads up to count bytes at offset without moving the file position.
int readAt(int fd, int64_t offset, void* buffer, size_t count, size_t* got);

// A created file. A regular target is written as a temporary file beside
// it and renamed over it by commitReplace, so the former content survives
// every failure; standard output and devices are written directly.
struct Replacement {
  int fd;
  bool direct;     // no temporary file: written in place
  bool isStdout;
  bool keepMode;   // target existed: its mode and owner go to the new file
  uint32_t mode;
  uint32_t owner, group;
  char tempPath[kMaxPath];
  char targetPath[kMaxPath];
};

int beginReplace(const PString& path, Replacement* r);
int commitReplace(Replacement* r);
// Removes the temporary file. Safe inside a signal handler.
void abandonReplace(Replacement* r);

// Looks for an entry of any kind in the current directory, in the same
// letter-case rule as opening. The size is cut to the signed 32-bit range.
int findEntry(const PString& name, bool* found, int32_t* size);

void writeStandardOutput(const void* bytes, size_t count);

[[noreturn]] void exitNow(int status);

// Ctrl-C runs onInterrupt, which ends the program or notes the break and
// returns (a blocked read then returns early); SIGTERM and SIGHUP
// run the stop hooks and then end the program by that signal.
void installSignalHandlers(void (*onInterrupt)());

// Raises sig with its default action, from inside its own handler too.
void raiseWithDefaultAction(int sig);

// Resolves a host path to the name to use on this system: backslashes
// become slashes, and a component that does not exist as written is taken
// in another letter case when exactly such an entry exists. Exposed for tests.
void resolvePath(const PString& path, char* out);

// Maps an errno value to an error number; writing selects 160 for EIO.
int errorForErrno(int err, bool writing);

}  // namespace platform
