#include "column_correction.h"

int visibleLength(TextView value, bool pipeCoded) {
  int length = value.length;
  if (!pipeCoded) return length;
  int pipes = 0;
  for (int i = 0; i + 1 < length; ++i)
    if (value.chars[i] == '|') ++pipes;
  return length - 3 * pipes;
}

namespace {

void writeMove(OutputFile& out, int amount, uint8_t direction) {
  writeByte(out, 0x1B);
  writeByte(out, '[');
  writeNumber(out, amount);
  writeByte(out, direction);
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
