#include "bulletin/column_correction.h"

#include "common/decimal.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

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
  char move[32] = {0x1B, '['};
  size_t length = 2 + static_cast<size_t>(formatDecimal(amount, move + 2));
  move[length++] = static_cast<char>(direction);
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

}  // namespace bulletin
