/*
 * Turns signed integers into decimal text, and finds that text's width by formatting it into a
 * scratch buffer.
 */
#include "common/decimal.h"

int formatDecimal(int64_t value, char* digits) {
  char reversed[24];
  int n = 0;
  // Negating as unsigned also holds for the lowest int64_t, whose magnitude 9223372036854775808
  // does not fit the signed type.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  int length = 0;
  if (value < 0) digits[length++] = '-';
  while (n) digits[length++] = reversed[--n];
  return length;
}

int decimalWidth(int64_t value) {
  char digits[24];
  return formatDecimal(value, digits);
}
