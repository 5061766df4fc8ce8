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
// unique in the program; with the line, it names the check.
#define HERE (SourceLocation{kSourceFile, static_cast<uint16_t>(__LINE__)})

// A failed check as library code returns it: the error number (0 when
// nothing failed) and where the check is. Only each program's top turns
// it into the failure stop.
struct Failure {
  int number;
  SourceLocation where;
};

inline constexpr Failure kSucceeded{0, {0, 0}};

inline bool failed(const Failure& f) { return f.number != 0; }

// The failure of a check here, with its error number.
#define FAILURE_HERE(number) (Failure{(number), HERE})

// Returns from the calling function with the failure of expr, if it failed.
#define RETURN_IF_FAILED(expr)           \
  do {                                   \
    Failure failure_ = (expr);           \
    if (failure_.number) return failure_; \
  } while (0)

// Error numbers of the programs.
enum ErrorNumber : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kShortRecord = 100,
  kDiskFull = 101,
  kWriteProtected = 150,
  kWriteFault = 160,
  kReadFault = 161,
  kGeneralFailure = 162,
};

// Formats the failure line into out (at least 32 bytes); returns its length.
int formatFailureLine(int errorNumber, SourceLocation where, char* out);

// Runs the program's stop (stop.h), writes the line on standard output
// (standard error when the stop says so) and the noted reason
// (diagnostic.h) on standard error, and exits with errorNumber.
[[noreturn]] void failStop(int errorNumber, SourceLocation where);
[[noreturn]] inline void failStop(const Failure& f) { failStop(f.number, f.where); }

// The failure stop for a failure, if there is one.
inline void stopIfFailed(const Failure& f) {
  if (f.number) failStop(f);
}

// The failure stop of a main that could not make its storage (and so has
// no stop to note in): the line, then "NAME: cannot make room for the
// run: ..." on standard error; status 162.
[[noreturn]] void failWithoutRoom(const char* argv0, SourceLocation where);

// Ends the program after its stop has run, with no message but line.
[[noreturn]] void quietStop(int status, const char* line = nullptr);
