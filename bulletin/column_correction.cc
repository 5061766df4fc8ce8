#include "bulletin/column_correction.h"

int visibleLength(TextView value, bool pipeCoded) {
  int length = value.length;
  if (!pipeCoded) return length;
  int pipes = 0;
  for (int i = 0; i + 1 < length; ++i)
    if (value.chars[i] == '|') ++pipes;
  return length - 3 * pipes;
}

namespace {

// ESC "[" amount direction, put together in place and written at once:
// this runs after every field of every user.
void writeMove(OutputFile& out, int amount, uint8_t direction) {
  uint8_t move[16];
  uint8_t digits[12];
  int n = 0;
  unsigned value = static_cast<unsigned>(amount);
  do {
    digits[n++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value);
  size_t length = 0;
  move[length++] = 0x1B;
  move[length++] = '[';
  while (n) move[length++] = digits[--n];
  move[length++] = direction;
  writeBytes(out, move, length);
}

}  // namespace

void writeColumnCorrection(OutputFile& out, int visible, CorrectionVariant variant) {
  if (variant == CorrectionVariant::kBulletin) {
    int d = visible - 3;
    if (d > 0) writeMove(out, d, 'D');
    if (d < 0) writeMove(out, -d, 'C');
  } else {
    int d = visible - 1;
    if (d > 0) writeMove(out, d, 'D');
  }
}
