// The screen model after a drawing, printed as a caller would see it: for
// a terminal (UTF-8 glyphs, the PC's colours), as plain text, or as one
// self-contained HTML page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace render {

constexpr int kRenderColumns = 80;

// The most rows kept: the canvas's height, or a terminal's history and
// screen together. 100,000 rows of 80 cells take 24 MB, used as reached.
constexpr int kKeptRows = 100000;

// kFragment: only the page's <pre>, for a page of a board's site, which
// links the stylesheet of writeStylesheet.
enum class OutputForm { kTerminal, kText, kHtml, kFragment, kPng };

// The PC colour (0 to 15) of a cell's background: the blink bit makes it
// bright under iCE colours.
inline int cellBackground(uint8_t attribute, bool ice) {
  return ((attribute >> 4) & 7) + (ice && (attribute & 0x80) ? 8 : 0);
}

// The class of a fragment's <pre>, under which the stylesheet's rules stand.
constexpr char kFragmentClass[] = "bulletin";

// Where the output goes, in pieces: write returns 0, or the error number.
struct OutputSink {
  int (*write)(void* user, const void* bytes, size_t length);
  void* user;
};

// How the terminal form writes: UTF-8 glyphs or CP437 bytes, with colour
// sequences or without.
struct OutputStyle {
  bool utf8;
  bool colour;
  bool ice;            // the blink bit is a bright background, as iCE colour art has it
  std::string author;  // the page's author, when the file names one
};

// Which rows are shown: the history that scrolled off the top (if the
// screen keeps one) and the screen's rows from the first to the lowest one
// drawn on; or, without the history, the whole screen, every row of it.
struct ShownRows {
  const console::Screen* screen;
  int historyRows;  // shown before the screen's rows
  int screenRows;
};
ShownRows shownRows(const console::Screen& screen, bool withHistory);
const console::Cell* shownRow(const ShownRows& shown, int k);  // k from 1 to historyRows + screenRows

// The rows in the text forms (not kPng), to sink. title names the page in
// the HTML form. Returns 0, or the error number of a failed write.
int writeScreen(const ShownRows& shown, OutputForm form, const std::string& title, const OutputStyle& style,
                OutputSink sink);

// The CSS that a fragment needs. Returns 0, or the error number.
int writeStylesheet(OutputSink sink);

// The same, gathered into a string (for the tests).
std::string formatScreen(const console::Screen& screen, OutputForm form, const std::string& title,
                         const OutputStyle& style = {true, true, false, ""});

}  // namespace render
