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
