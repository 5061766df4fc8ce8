// The screen model after a drawing, printed as a caller would see it: for
// a terminal (UTF-8 glyphs, the PC's colours), as plain text, or as one
// self-contained HTML page.
#pragma once

#include <string>

enum class OutputForm { kTerminal, kText, kHtml };

// The rows from the first to the lowest one drawn on, in the form asked
// for. title names the page in the HTML form.
std::string formatScreen(OutputForm form, int rows, const std::string& title);
