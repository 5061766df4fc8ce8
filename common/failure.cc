/*
 * Ends the program with a message and an exit status. failStop runs the program's stop, writes the
 * numbered failure line, then the reason that diagnostic holds, and exits with the error number.
 * quietStop also runs the stop first, but writes at most the one line it is given. failWithoutRoom
 * does without the stop record and its notes, and builds its message from argv0 and fixed text.
 */
#include "common/failure.h"

#include <cerrno>
#include <cstring>

#include "common/diagnostic.h"
#include "common/platform.h"
#include "common/stop.h"

namespace {

// Fills from the last digit back, so leading zeros appear: 0x0105 gives "0105". No NUL is added.
void putHex4(char* out, uint16_t value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

// The number always takes three digits, so 2 shows as "002". The text has no NUL; callers must use
// the returned length.
int formatFailureLine(int errorNumber, SourceLocation where, char* out) {
  static const char head[] = "Runtime error ";
  int n = 0;
  for (const char* p = head; *p; ++p) out[n++] = *p;
  int value = errorNumber % 1000;
  out[n++] = static_cast<char>('0' + value / 100);
  out[n++] = static_cast<char>('0' + value / 10 % 10);
  out[n++] = static_cast<char>('0' + value % 10);
  for (const char* p = " at "; *p; ++p) out[n++] = *p;
  putHex4(out + n, where.file);
  n += 4;
  out[n++] = ':';
  putHex4(out + n, where.line);
  n += 4;
  out[n++] = '.';
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

void failStop(int errorNumber, SourceLocation where) {
  runStop(false);
  char line[40];
  int n = formatFailureLine(errorNumber, where, line);
  Stop* stop = currentStop();
  if (stop && stop->failureLineToError) platform::writeStandardError(line, static_cast<size_t>(n));
  else platform::writeStandardOutput(line, static_cast<size_t>(n));
  // With nothing noted, format returns 0 and the reason adds no text.
  char reason[diagnostic::kLineRoom];
  size_t length = diagnostic::format(reason, sizeof reason);
  platform::writeStandardError(reason, length);
  platform::exitNow(errorNumber);
}


// argv0 must not be null, since strrchr reads it unchecked.
void failWithoutRoom(const char* argv0, SourceLocation where) {
  char line[40];
  int n = formatFailureLine(kGeneralFailure, where, line);
  platform::writeStandardOutput(line, static_cast<size_t>(n));
  const char* slash = std::strrchr(argv0, '/');
  const char* name = slash ? slash + 1 : argv0;
  static const char said[] = ": cannot make room for the run: ";
  platform::writeStandardError(name, std::strlen(name));
  platform::writeStandardError(said, sizeof said - 1);
  const char* why = std::strerror(ENOMEM);
  platform::writeStandardError(why, std::strlen(why));
  platform::writeStandardError("\n", 1);
  platform::exitNow(kGeneralFailure);
}

void quietStop(int status, const char* line) {
  runStop(false);
  // After the stop: a terminal given back takes the line as it should.
  if (line) platform::writeStandardError(line, std::strlen(line));
  platform::exitNow(status);
}
