#include "render/screen_output.h"

#include <cstdio>
#include <cstring>

#include "console/cp437.h"
#include "console/pc_colours.h"
#include "console/terminal_writer.h"

namespace render {

namespace {

using Row = const console::Cell*;

const console::Cell& shownCell(Row row, int column) { return console::shownCell(row[column]); }

void appendGlyph(std::string& out, uint8_t character) {
  uint8_t bytes[4];
  out.append(reinterpret_cast<const char*>(bytes), console::encodeGlyph(character, bytes));
}

// A cell that shows nothing on a black screen: a blank without background
// or blink. Such cells at the end of a row are left out.
bool showsNothing(const console::Cell& c) { return (c.character == ' ' || c.character == 0) && (c.attribute & 0xF0) == 0; }

int lastShownColumn(Row row) {
  int last = kRenderColumns;
  while (last > 0 && showsNothing(shownCell(row, last))) --last;
  return last;
}

// A cell drawn in its own background's colour (as SGR 8 conceals text)
// shows nothing but that background: the forms that have no colours of
// their own, or may lose them, write it as a blank.
uint8_t visibleCharacter(const console::Cell& c, bool ice) {
  return (c.attribute & 0x0F) == cellBackground(c.attribute, ice) ? ' ' : c.character;
}

void appendTextRow(std::string& out, Row row, bool ice) {
  std::string line;
  for (int x = 1; x <= kRenderColumns; ++x) appendGlyph(line, visibleCharacter(shownCell(row, x), ice));
  size_t end = line.find_last_not_of(' ');
  out.append(line, 0, end == std::string::npos ? 0 : end + 1);
  out += '\n';
}

void appendTerminalRow(std::string& out, Row row, const OutputStyle& style) {
  int last = lastShownColumn(row);
  int shown = -1;
  for (int x = 1; x <= last; ++x) {
    const console::Cell& c = shownCell(row, x);
    if (style.colour && c.attribute != shown) {
      char sgr[40];
      if (style.ice && (c.attribute & 0x80)) {
        // A bright background (100 to 107) where the blink bit is.
        size_t n = console::formatAttribute(static_cast<uint8_t>(c.attribute & 0x7F), sgr);
        out.append(sgr, n - 1);
        out += ";10" + std::to_string(console::ansiColourMap[(c.attribute >> 4) & 7]) + "m";
      } else {
        out.append(sgr, console::formatAttribute(c.attribute, sgr));
      }
      shown = c.attribute;
    }
    uint8_t glyph[4];
    out.append(reinterpret_cast<const char*>(glyph),
               console::terminalGlyph(visibleCharacter(c, style.ice), style.utf8, glyph));
  }
  if (style.colour) out += "\x1b[0m";
  out += '\n';
}

// The one escape of the page: what HTML would take for markup, or null.
const char* htmlEntity(uint8_t character) {
  switch (character) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    default: return nullptr;
  }
}

void appendEscaped(std::string& out, uint8_t character) {
  if (const char* entity = htmlEntity(character)) out += entity;
  else appendGlyph(out, character);
}

// The class that paints a full or half block (DBh to DFh) as its cell's
// background, or null; a blinking one stays a glyph, which the blink hides.
const char* blockClass(const console::Cell& c, bool ice) {
  if ((c.attribute & 0x80) && !ice) return nullptr;
  switch (c.character) {
    case 0xDB: return "q";
    case 0xDC: return "ql";
    case 0xDD: return "qa";
    case 0xDE: return "qz";
    case 0xDF: return "qu";
    default: return nullptr;
  }
}

std::string cssClasses(uint8_t attribute, bool ice, const char* block) {
  std::string classes = "f" + std::to_string(attribute & 0x0F) + " b" + std::to_string(cellBackground(attribute, ice));
  if ((attribute & 0x80) && !ice) classes += " k";
  if (block) classes += std::string(" ") + block;
  return classes;
}

// Whether a run of cells of this class is painted in tiles, one a cell: a
// left or right half block.
bool tiled(const char* block) { return block && (std::strcmp(block, "qa") == 0 || std::strcmp(block, "qz") == 0); }

void appendHtmlRow(std::string& out, Row row, bool ice) {
  int last = lastShownColumn(row);
  int x = 1;
  while (x <= last) {
    uint8_t attribute = shownCell(row, x).attribute;
    const char* block = blockClass(shownCell(row, x), ice);
    int end = x;
    while (end + 1 <= last && shownCell(row, end + 1).attribute == attribute &&
           blockClass(shownCell(row, end + 1), ice) == block)
      ++end;
    std::string classes = cssClasses(attribute, ice, block);
    if (tiled(block) && end > x) classes += " n" + std::to_string(end - x + 1);
    out += "<span class=\"" + classes + "\">";
    for (; x <= end; ++x) appendEscaped(out, shownCell(row, x).character);
    out += "</span>";
  }
  out += '\n';
}

void appendEscapedText(std::string& out, const std::string& text) {
  for (char c : text) {
    const char* entity = htmlEntity(static_cast<uint8_t>(c));
    if (entity) out += entity;
    else if (c == '"') out += "&quot;";
    else out += c;
  }
}

// "#rrggbb", as CSS writes a colour.
std::string cssColour(const console::Rgb& c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.red, c.green, c.blue);
  return out;
}

// The rules a screen's <pre> needs, each selector under scope: "" for the
// page's own, "pre.bulletin" for a board's site, where other <pre>s stand.
std::string cssRules(const std::string& scope) {
  std::string pre = scope.empty() ? "pre" : scope;
  std::string in = scope.empty() ? "" : scope + " ";
  // 80 columns of a monospace font are 48.2 em wide (DejaVu's advance is
  // 0.602 em): on a screen narrower than that at 16 px, such as a phone's,
  // the text is made smaller so that every row fits on one line.
  std::string css = pre +
                    " { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; "
                    "font-size: min(16px, calc((100vw - 32px) / 49)); "
                    "line-height: 1.15; width: 80ch; margin: 0; color: #aaaaaa; background: #000000; }\n";
  for (int i = 0; i < 16; ++i) {
    std::string rgb = cssColour(console::kPcColours[i]);
    css += in + ".f" + std::to_string(i) + " { color: " + rgb + "; --f: " + rgb + "; }\n";
  }
  for (int i = 0; i < 16; ++i) {
    std::string rgb = cssColour(console::kPcColours[i]);
    css += in + ".b" + std::to_string(i) + " { background: " + rgb + "; --b: " + rgb + "; }\n";
  }
  // Full and half blocks are painted as their cell's background, not drawn
  // as glyphs, so that neighbours join without a seam wherever a font's
  // advance falls; the glyph stays, unseen, for the page's text.
  css += in + ".q, " + in + ".qu, " + in + ".ql, " + in + ".qa, " + in + ".qz { color: transparent; }\n";
  css += in + ".q { background: var(--f); }\n";
  css += in + ".qu { background: linear-gradient(var(--f) 50%, var(--b) 50%); }\n";
  css += in + ".ql { background: linear-gradient(var(--b) 50%, var(--f) 50%); }\n";
  // Left and right half blocks are painted from their run's own box: one
  // gradient whose period is exactly 1/n of it for its n cells (class
  // "nN"), never tiles, which the browser rounds to whole pixels; so each
  // edge falls on a cell's wherever the glyphs' advances fall.
  css += in + ".qa { background: repeating-linear-gradient(to right, var(--f) 0 calc(50% / var(--n, 1)), "
                    "var(--b) 0 calc(100% / var(--n, 1))); }\n";
  css += in + ".qz { background: repeating-linear-gradient(to right, var(--b) 0 calc(50% / var(--n, 1)), "
                    "var(--f) 0 calc(100% / var(--n, 1))); }\n";
  for (int n = 2; n <= kRenderColumns; ++n) css += in + ".n" + std::to_string(n) + " { --n: " + std::to_string(n) + "; }\n";
  css += in + ".k { animation: blink 1s step-end infinite; }\n@keyframes blink { 50% { color: transparent; } }\n";
  return css;
}

std::string htmlHead(const std::string& title, const std::string& author) {
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  if (!author.empty()) {
    head += "<meta name=\"author\" content=\"";
    appendEscapedText(head, author);
    head += "\">\n";
  }
  head += "<title>";
  appendEscapedText(head, title);
  head += "</title>\n<style>\nbody { background: #000; margin: 1em; }\n" + cssRules("") + "</style>\n</head>\n<body>\n<pre>";
  return head;
}

}  // namespace

ShownRows shownRows(const console::Screen& screen, bool withHistory) {
  // The screen alone is the whole screen, as a caller sees it, blank rows
  // and all; after the history, the rows down to the lowest one drawn.
  if (!withHistory) return ShownRows{&screen, 0, screen.rows};
  int last = screen.lowestDrawnRow < screen.rows ? screen.lowestDrawnRow : screen.rows;
  return ShownRows{&screen, screen.historyRows, last};
}

const console::Cell* shownRow(const ShownRows& shown, int k) {
  const console::Screen& s = *shown.screen;
  return console::keptRow(s, k - shown.historyRows + s.historyRows);
}

// Written out as it grows past this, so a page of any height takes no
// more memory than a few of its rows.
constexpr size_t kSinkChunk = 64 * 1024;

// Each text form: what comes before its rows, each row, and what ends it.
struct TextForm {
  OutputForm form;
  std::string (*head)(const std::string& title, const OutputStyle& style);
  void (*row)(std::string& out, Row row, const OutputStyle& style);
  const char* tail;
};

std::string noHead(const std::string&, const OutputStyle&) { return ""; }
std::string pageHead(const std::string& title, const OutputStyle& style) { return htmlHead(title, style.author); }
std::string fragmentHead(const std::string&, const OutputStyle&) {
  return "<pre class=\"" + std::string(kFragmentClass) + "\">";
}
void textRow(std::string& out, Row row, const OutputStyle& style) { appendTextRow(out, row, style.ice); }
void htmlRow(std::string& out, Row row, const OutputStyle& style) { appendHtmlRow(out, row, style.ice); }

constexpr TextForm kTextForms[] = {
    {OutputForm::kText, noHead, textRow, ""},
    {OutputForm::kTerminal, noHead, appendTerminalRow, ""},
    {OutputForm::kHtml, pageHead, htmlRow, "</pre>\n</body>\n</html>\n"},
    {OutputForm::kFragment, fragmentHead, htmlRow, "</pre>\n"},
};

int writeScreen(const ShownRows& shown, OutputForm form, const std::string& title, const OutputStyle& style,
                OutputSink sink) {
  const TextForm* f = nullptr;
  for (const TextForm& t : kTextForms)
    if (t.form == form) f = &t;
  if (!f) return 0;  // a picture is no text
  std::string out;
  out.reserve(kSinkChunk + 4096);
  out += f->head(title, style);
  int total = shown.historyRows + shown.screenRows;
  for (int k = 1; k <= total; ++k) {
    f->row(out, shownRow(shown, k), style);
    if (out.size() >= kSinkChunk) {
      if (int err = sink.write(sink.user, out.data(), out.size())) return err;
      out.clear();
    }
  }
  out += f->tail;
  return out.empty() ? 0 : sink.write(sink.user, out.data(), out.size());
}

int writeStylesheet(OutputSink sink) {
  std::string css = "/* What the <pre class=\"" + std::string(kFragmentClass) + "\"> of bulletin-render --fragment needs. */\n" +
                    cssRules(std::string("pre.") + kFragmentClass);
  return sink.write(sink.user, css.data(), css.size());
}

namespace {

int appendToString(void* user, const void* bytes, size_t length) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), length);
  return 0;
}

}  // namespace

std::string formatScreen(const console::Screen& screen, OutputForm form, const std::string& title,
                         const OutputStyle& style) {
  std::string out;
  writeScreen(shownRows(screen, true), form, title, style, OutputSink{appendToString, &out});
  return out;
}

}  // namespace render
