#include "common/failure.h"

#include <cstring>

#include "common/diagnostic.h"
#include "common/platform.h"

namespace {

// Process-wide: the failure stop and the signal handlers run them, and
// neither has anything else to reach them by.
constexpr int kMaxHooks = 8;
StopHook hooks[kMaxHooks];
int hookCount = 0;

// Process-wide, as the hooks are: the stop reads it wherever it is called.
bool failureLineToError = false;

void putHex4(char* out, uint16_t value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

void sendFailureLineToStandardError() { failureLineToError = true; }

void addStopHook(StopHook hook) {
  for (int i = 0; i < hookCount; ++i)
    if (hooks[i] == hook) return;
  if (hookCount < kMaxHooks) hooks[hookCount++] = hook;
}

void runStopHooks(bool inSignal) {
  // Take each hook off the table first, so a hook that fails again
  // cannot run twice.
  while (hookCount > 0) hooks[--hookCount](inSignal);
}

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
  runStopHooks(false);
  char line[40];
  int n = formatFailureLine(errorNumber, where, line);
  if (failureLineToError) platform::writeStandardError(line, static_cast<size_t>(n));
  else platform::writeStandardOutput(line, static_cast<size_t>(n));
  char reason[diagnostic::kLineRoom];
  size_t length = diagnostic::format(reason, sizeof reason);
  platform::writeStandardError(reason, length);
  platform::exitNow(errorNumber);
}


void quietStop(int status, const char* line) {
  runStopHooks(false);
  // After the hooks: a terminal given back takes the line as it should.
  if (line) platform::writeStandardError(line, std::strlen(line));
  platform::exitNow(status);
}
