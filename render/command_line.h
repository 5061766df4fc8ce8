// bulletin-render's command line: one table of its options, which the
// parser and the usage both read.
#pragma once

#include <optional>
#include <string>

#include "console/ansi_renderer.h"
#include "render/screen_output.h"

namespace render {

constexpr int kCanvas = 0;  // rows: no --rows

// Each member as it is with no option that sets it (but the form, which
// depends on where the output goes).
struct Options {
  OutputForm form = OutputForm::kText;
  console::Dialect dialect = console::Dialect::kCaller;
  int rows = kCanvas;  // kCanvas, or the terminal's
  bool screenOnly = false;
  bool raw = false;
  bool pastEof = false;
  bool ice = false;
  bool stylesheetOnly = false;       // --stylesheet: the CSS, and no drawing
  int scale = 1;                     // --scale: a picture's pixel as a block
  std::optional<bool> nineColumns;   // --letter-spacing; none: the SAUCE record's
  const char* file = nullptr;        // null only for --stylesheet
  std::optional<std::string> output;  // none: standard output
  std::optional<std::string> title;   // none: the file's own
  std::optional<std::string> font;    // none: the console's
  std::optional<bool> utf8;           // --charset; none: as the locale says
};

// The usage, made from the table.
std::string usageText();

// --help (-h) or --version (-V) anywhere before "--": the one asked first.
const char* infoAsked(int argc, char** argv);

// The options of argv; false with the reason in *error for a usage error.
// outputIsTerminal: where the picture must not go.
bool parseOptions(int argc, char** argv, bool outputIsTerminal, Options* o, std::string* error);

}  // namespace render
