// The one way a program ends after a failed operation: the line
// "Runtime error NNN at SSSS:OOOO." on standard output and exit status NNN.
#pragma once

#include <cstdint>

// Identifies a failed check: the source file's number and the line.
struct SourceLocation {
  uint16_t file;
  uint16_t line;
};

// Each source file that checks operations defines kSourceFile, a number
// unique in the program, so that the printed location is stable.
#define HERE (SourceLocation{kSourceFile, static_cast<uint16_t>(__LINE__)})

// Error numbers of the programs.
enum ErrorNumber : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kShortRecord = 100,
  kDiskFull = 101,
  kWriteProtected = 150,
  kWriteFault = 160,
  kReadFault = 161,
  kGeneralFailure = 162,
};

// Work that must happen on every way out: removing unfinished temporary
// files, restoring the terminal. Hooks run in reverse order of adding.
// Inside a signal handler (inSignal) a hook does only async-signal-safe
// work: no formatting, no buffers that the signal may have interrupted.
using StopHook = void (*)(bool inSignal);
void addStopHook(StopHook hook);
void runStopHooks(bool inSignal);

// Formats the failure line into out (at least 32 bytes); returns its length.
int formatFailureLine(int errorNumber, SourceLocation where, char* out);

// Runs the hooks, writes the line on standard output and the noted reason
// (diagnostic.h) on standard error, and exits with errorNumber.
[[noreturn]] void failStop(int errorNumber, SourceLocation where);

// For a tool that speaks only the Unix way: the failure stop then writes
// the reason line alone, without the line on standard output.
void omitFailureLine();

// Ends the program after the hooks have run, with no message.
[[noreturn]] void quietStop(int status);
