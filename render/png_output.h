// The shown rows as a PNG picture: 8x16 pixels a cell (9x16 with the
// VGA's ninth column), 640 pixels wide (720), each pixel a block of
// scale x scale, the 16 PC colours as its palette. It is written a row of pixels at a
// time, straight from the screen, so it takes no memory of its own.
#pragma once

#include "render/psf_font.h"
#include "render/screen_output.h"

namespace render {

constexpr int kPictureWidth = kRenderColumns * kGlyphWidth;

// ice: the blink bit is a bright background; otherwise blink is shown as
// the web page shows it between blinks, the character in its colour.
// nineColumns: the ninth column of a cell is blank, but for the
// line-drawing characters C0h to DFh, which continue their eighth.
constexpr int kMostScale = 4;
struct PictureStyle {
  bool ice;
  int scale;  // 1 to kMostScale
  bool nineColumns;
};
// Nothing shown still makes one blank row, as a picture has a height.
// Returns 0, or the error number of a failed write (or EINVAL, with the
// reason noted, when libpng fails).
int writePng(const ShownRows& shown, const PsfFont& font, PictureStyle style, OutputSink sink);

}  // namespace render
