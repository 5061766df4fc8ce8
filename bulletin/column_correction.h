// The cursor movement written after a substituted value, so that the rest
// of the template's line keeps its columns.
#pragma once

#include "pstring.h"
#include "text_file.h"

enum class CorrectionVariant {
  kBulletin,  // a code three columns wide; moves left or right
  kUserList,  // a placeholder one column wide; moves left only
};

// Columns a value takes. A pipe-coded value loses three for every "|" at
// positions 1 to length - 1; the result may be zero or negative.
int visibleLength(TextView value, bool pipeCoded);

void writeColumnCorrection(OutputFile& out, int visible, CorrectionVariant variant);
