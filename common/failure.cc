/*
 * Builds the failure stop's line as plain bytes in the caller's buffer; it ends in CR LF without a
 * NUL, so the caller must go by the returned length.
 */
#include "common/failure.h"


namespace {

void putHex4(char* out, uint16_t value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

int formatFailureLine(int errorNumber, SourceLocation where, char* out) {
  static const char head[] = "Runtime error ";
  int n = 0;
  for (const char* p = head; *p; ++p) out[n++] = *p;
  // Keeps the field at three digits: 5 gives "005", 1162 would give "162".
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
