// The screen model after a drawing, printed as a caller would see it: for
// a terminal (UTF-8 glyphs, the PC's colours), as plain text, or as one
// self-contained HTML page.
#pragma once

#include <string>

#include "console/screen.h"

namespace render {

constexpr int kRenderColumns = 80;

// Without --rows the screen grows downward to this many rows, the most the
// screen model holds: what is drawn below stays on the last row.
constexpr int kGrowingRows = console::kMaxScreenSide;

enum class OutputForm { kTerminal, kText, kHtml };

// How the terminal form writes: UTF-8 glyphs or CP437 bytes, with colour
// sequences or without.
struct OutputStyle {
  bool utf8;
  bool colour;
  bool ice;            // the blink bit is a bright background, as iCE colour art has it
  std::string author;  // the page's author, when the file names one
};

// The rows of screen from the first to the lowest one drawn on, in the
// form asked for. title names the page in the HTML form.
std::string formatScreen(const console::Screen& screen, OutputForm form, int rows, const std::string& title,
                         const OutputStyle& style = {true, true, false, ""});

}  // namespace render
