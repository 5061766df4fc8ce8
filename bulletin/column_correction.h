// The cursor movement written after a substituted value, so that the rest
// of the template's line keeps its columns.
#pragma once

#include "common/pstring.h"
#include "files/output_file.h"

namespace bulletin {

enum class CorrectionVariant {
  kBulletin,  // a code three columns wide; moves left or right
  kUserList,  // a placeholder one column wide; moves left only
};

// Columns a value takes. A pipe-coded value loses three for every "|" at
// positions 1 to length - 1; the result may be zero or negative.
int visibleLength(TextView value, bool pipeCoded);

void writeColumnCorrection(files::OutputFile& out, int visible, CorrectionVariant variant);

// The user list variant, for the many fields of a listing: the move left
// for each visible length comes from a table built once.
struct LeftMoves {
  uint8_t length[256];
  uint8_t bytes[256][16];  // 16: a row can be copied with writeShort
  constexpr LeftMoves() : length{}, bytes{} {
    for (int n = 1; n < 256; ++n) {
      int i = 0;
      bytes[n][i++] = 0x1B;
      bytes[n][i++] = '[';
      if (n >= 100) bytes[n][i++] = static_cast<uint8_t>('0' + n / 100);
      if (n >= 10) bytes[n][i++] = static_cast<uint8_t>('0' + n / 10 % 10);
      bytes[n][i++] = static_cast<uint8_t>('0' + n % 10);
      bytes[n][i++] = 'D';
      length[n] = static_cast<uint8_t>(i);
    }
  }
};
inline constexpr LeftMoves kLeftMoves;

inline void writeUserListCorrection(files::OutputFile& out, int visible) {
  int d = visible - 1;
  if (d <= 0) return;
  if (d < 256) writeShort(out, kLeftMoves.bytes[d], kLeftMoves.length[d]);
  else writeColumnCorrection(out, visible, CorrectionVariant::kUserList);
}

}  // namespace bulletin
