// The screen size of bulletin-render, for its headless terminal piece.
#pragma once

#include "console/text_screen.h"

constexpr int kRenderColumns = 80;

// Without --rows the screen grows downward to this many rows, the most the
// screen model holds: what is drawn below stays on the last row.
constexpr int kGrowingRows = kMaxScreenSide;

void setHeadlessRows(int rows);
