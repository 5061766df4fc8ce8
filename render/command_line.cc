/*
 * Turns the words of argv into one settled Options value in two stages. parseOptions walks the
 * words, looks up each option's row in kOptions and hands it with its value to applyOption, which
 * judges that value alone; after the last word checkTogether judges the combination. A failing
 * step writes its reason to *error and returns false, which ends the parse at the first mistake.
 * infoAsked is a separate scan that has to run before the parse, since the parse accepts --help
 * and --version and does nothing for them. makeUsage walks the same rows, so their order is also
 * the order of the usage.
 */
#include "render/command_line.h"

#include <cstdlib>
#include <cstring>

#include "common/quoted_text.h"
#include "render/png_output.h"

namespace render {

namespace {

// What applyOption switches on. Rows may share one: the five output forms are all kForm and differ
// in the row's form.
enum class OptionId {
  kForm, kStylesheet, kAs, kRows, kScreen, kRaw, kPastEof, kIce, kTitle, kFont, kCharset,
  kScale, kLetterSpacing, kOutput, kHelp, kVersion,
};

// group: options of one group are alternatives, shown as [a | b] in the
// usage; 0 for none. value: the value's name, null when it takes none.
struct OptionSpec {
  OptionId id;
  const char* name;
  const char* alias;
  const char* value;
  int group;
  const char* help;  // null: the synopsis says it all
  OutputForm form = OutputForm::kText;  // what a kForm option chooses
};

// Rows of one group must stand together and be followed by a row of group 0, because makeUsage
// closes the bracket only on reaching such a row. A help text has no final full stop, which
// makeUsage adds, and a line break within it brings its own two-space indent.
constexpr OptionSpec kOptions[] = {
    {OptionId::kForm, "--terminal", nullptr, nullptr, 1, "the screen for a terminal: UTF-8 glyphs and the PC's colours", OutputForm::kTerminal},
    {OptionId::kForm, "--text", nullptr, nullptr, 1, "plain UTF-8 text", OutputForm::kText},
    {OptionId::kForm, "--html", nullptr, nullptr, 1, "one self-contained HTML page", OutputForm::kHtml},
    {OptionId::kForm, "--fragment", nullptr, nullptr, 1,
     "only the page's <pre>, for a page of a board's site, which links\n  the CSS that --stylesheet writes", OutputForm::kFragment},
    {OptionId::kForm, "--png", nullptr, nullptr, 1, "a PNG picture", OutputForm::kPng},
    {OptionId::kAs, "--as", nullptr, "caller|setup", 0,
     "caller (the default): the bytes as a caller's terminal\n  reads them; setup: as bulletin-setup draws its menu"},
    {OptionId::kRows, "--rows", nullptr, "N", 0,
     "a caller's terminal of 80 x N that scrolls; what scrolled off comes\n"
     "  first (else as tall as the drawing: 100000 rows are kept)"},
    {OptionId::kScreen, "--screen", nullptr, nullptr, 0, "with --rows, only the final screen, every row of it"},
    {OptionId::kRaw, "--raw", "--no-pipe", nullptr, 0, "the host's codes (\"|\" and two digits, \"%PA\") are text"},
    {OptionId::kPastEof, "--past-eof", nullptr, nullptr, 0, "draw on past the first 1Ah, where a text file ends"},
    {OptionId::kIce, "--ice", nullptr, nullptr, 0, "blink is a bright background (a SAUCE record's iCE flag says so too)"},
    {OptionId::kCharset, "--charset", nullptr, "utf-8|cp437", 0,
     "the glyphs of --terminal (else UTF-8, unless\n  the locale's character set is CP437)"},
    {OptionId::kTitle, "--title", nullptr, "TEXT", 0, "the web page's title (else the file's SAUCE title, or its name)"},
    {OptionId::kFont, "--font", nullptr, "FONT", 0, "the 8x16 PSF font of the picture (else the console's VGA font)"},
    {OptionId::kScale, "--scale", nullptr, "N", 0, "each pixel of the picture an N x N block (1 to 4)"},
    {OptionId::kLetterSpacing, "--letter-spacing", nullptr, "8|9", 0,
     "9: 9-pixel columns as the VGA draws them (else as\n  the SAUCE record says; 8 otherwise)"},
    {OptionId::kOutput, "-o", nullptr, "OUTPUT", 0, "replace OUTPUT when done (\"-\": standard output)"},
    {OptionId::kStylesheet, "--stylesheet", nullptr, nullptr, 0, "the CSS of a fragment, and no drawing"},
    {OptionId::kHelp, "--help", "-h", nullptr, 0, nullptr},
    {OptionId::kVersion, "--version", "-V", nullptr, 0, nullptr},
};

// Matches the whole word against name or alias, so an abbreviation such as "--term" is unknown.
// The result points into the constant table and stays valid.
const OptionSpec* findOption(const std::string& name) {
  for (const OptionSpec& o : kOptions)
    if (name == o.name || (o.alias && name == o.alias)) return &o;
  return nullptr;
}

bool numberFrom(const char* option, const std::string& value, int low, int high, int* n, std::string* error) {
  char* end = nullptr;
  long v = std::strtol(value.c_str(), &end, 10);
  // *end catches trailing text, as in "25x". A number too large for long comes back from strtol as
  // its limit and falls to the range test, which also makes the cast to int below lossless.
  if (value.empty() || *end != '\0' || v < low || v > high) {
    *error = std::string(option) + " takes " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
             diagnostic::quotedText(value);
    return false;
  }
  *n = static_cast<int>(v);
  return true;
}

// Appends the synopsis item to the lines, wrapping at 80 columns.
void addItem(std::string& usage, size_t& column, const std::string& item) {
  // column is the length of the current line, and the 1 is the space before the item. The forms'
  // bracket is 51 long: 22 + 1 + 51 = 74 fits. "[--as caller|setup]" is 19 long: 74 + 1 + 19 = 94
  // does not, so it starts a new line after 9 spaces and column becomes 28.
  if (column + 1 + item.size() > 80) {
    usage += "\n         ";
    column = 9;
  } else {
    usage += ' ';
    ++column;
  }
  usage += item;
  column += item.size();
}

std::string makeUsage() {
  std::string usage = "Usage: bulletin-render";
  size_t column = usage.size();
  std::string alternatives;
  for (const OptionSpec& o : kOptions) {
    // Names of a group gather here until the next row of group 0, where they go out as a single
    // item that is not broken across lines.
    if (o.group != 0) {
      alternatives += (alternatives.empty() ? "[" : " | ") + std::string(o.name);
      continue;
    }
    if (!alternatives.empty()) {
      addItem(usage, column, alternatives + "]");
      alternatives.clear();
    }
    // --stylesheet has a synopsis line of its own below, and the rows without help are told in the
    // closing lines.
    if (o.id == OptionId::kStylesheet || !o.help) continue;
    addItem(usage, column, "[" + std::string(o.name) + (o.value ? " " + std::string(o.value) : "") + "]");
  }
  addItem(usage, column, "[--]");
  addItem(usage, column, "FILE");
  usage += "\n       bulletin-render --stylesheet [-o OUTPUT]\n";
  usage +=
      "Draws the ANSI screen FILE (\"-\": standard input) on an 80-column screen as a\n"
      "caller sees it, and prints it for the terminal, as plain UTF-8 text, as one HTML\n"
      "page or as a PNG picture.\n";
  for (const OptionSpec& o : kOptions) {
    if (!o.help) continue;
    usage += o.name;
    if (o.alias) usage += std::string(" (or ") + o.alias + ")";
    if (o.value) usage += std::string(" ") + o.value;
    usage += std::string(": ") + o.help + ".\n";
  }
  usage += "-h, --help; -V, --version: the usage or the version.\nSee bulletin-render(1).\n";
  return usage;
}

}  // namespace

std::string usageText() { return makeUsage(); }

const char* infoAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return nullptr;
    const OptionSpec* o = findOption(argv[i]);
    // The row's name is returned even when the alias was typed: "-V" gives "--version". Unknown
    // words are passed over, so a request for help is found despite a mistake elsewhere.
    if (o && (o->id == OptionId::kHelp || o->id == OptionId::kVersion)) return o->name;
  }
  return nullptr;
}

namespace {

// Applies one option and its value; false with the reason in *error.
bool applyOption(const OptionSpec& option, const std::string& value, Options& o, std::string* error) {
  int n = 0;
  switch (option.id) {
    case OptionId::kForm: o.form = option.form; break;
    case OptionId::kStylesheet: o.stylesheetOnly = true; break;
    case OptionId::kAs:
      if (value != "caller" && value != "setup") {
        *error = "--as takes caller or setup, not " + diagnostic::quotedText(value);
        return false;
      }
      o.dialect = value == "caller" ? console::Dialect::kCaller : console::Dialect::kSetup;
      break;
    case OptionId::kRows:
      // The low bound of 1 keeps 0 free for kCanvas, which means that --rows was not given.
      if (!numberFrom("--rows", value, 1, kKeptRows, &n, error)) return false;
      o.rows = n;
      break;
    case OptionId::kScreen: o.screenOnly = true; break;
    case OptionId::kRaw: o.raw = true; break;
    case OptionId::kPastEof: o.pastEof = true; break;
    case OptionId::kIce: o.ice = true; break;
    case OptionId::kCharset:
      if (value != "utf-8" && value != "cp437") {
        *error = "--charset takes utf-8 or cp437, not " + diagnostic::quotedText(value);
        return false;
      }
      // Either value fills the optional; only without the option does it stay empty and leave the
      // choice to the locale.
      o.utf8 = value == "utf-8";
      break;
    case OptionId::kTitle: o.title = value; break;
    case OptionId::kFont: o.font = value; break;
    case OptionId::kScale:
      if (!numberFrom("--scale", value, 1, kMostScale, &n, error)) return false;
      o.scale = n;
      break;
    case OptionId::kLetterSpacing:
      if (!numberFrom("--letter-spacing", value, 8, 9, &n, error)) return false;
      // 8 stores false, which is not the same as empty: it overrides the SAUCE record, where empty
      // follows it.
      o.nineColumns = n == 9;
      break;
    case OptionId::kOutput: o.output = value; break;
    case OptionId::kHelp:
    case OptionId::kVersion: break;  // answered before the parse
  }
  return true;
}

// What no single option can say: the options together, and the FILE.
bool checkTogether(Options& o, bool outputIsTerminal, std::string* error) {
  // Done before the tests below, so that "--png -o -" to a terminal is refused just as "--png"
  // alone is.
  if (o.output == "-") o.output.reset();  // standard output
  if (o.stylesheetOnly) {
    if (o.file) *error = "--stylesheet takes no FILE";
  } else if (!o.file) {
    *error = "no FILE given";
  } else if (o.screenOnly && o.rows == kCanvas) {
    *error = "--screen needs --rows";
  } else if (o.form == OutputForm::kPng && !o.output && outputIsTerminal) {
    *error = "--png writes a picture: give -o FILE, or send standard output to a file";
  }
  // The verdict is read from *error itself, so the string must be empty when the parse begins:
  // text left in it would fail a good command line.
  return error->empty();
}

}  // namespace

// Options with a value take it as the next word or after "=" (--rows=25).
bool parseOptions(int argc, char** argv, bool outputIsTerminal, Options* result, std::string* error) {
  // Filled locally and copied out only at the end, so a failed parse leaves *result as it was.
  Options o;
  // Set before the loop so that a form option overrides it. Options apply in order and the last
  // wins: "--html --text" gives text.
  o.form = outputIsTerminal ? OutputForm::kTerminal : OutputForm::kText;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" and an empty word count as FILE, and after "--" so does a word like "-x".
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      if (o.file) {
        *error = "one FILE only";
        return false;
      }
      // Keeps the pointer, not a copy, so argv must outlive the Options.
      o.file = argv[i];
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    size_t equals = a.find('=');
    // Only words with two dashes are split, at the first "=": "--title=a=b" has the value "a=b",
    // while "-o=x" is looked up whole and is unknown.
    if (a.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = a.substr(equals + 1);
      a = a.substr(0, equals);
      // Kept apart from value because "--title=" gives an empty value, which must not make the
      // parser take the next word.
      hasValue = true;
    }
    const OptionSpec* option = findOption(a);
    if (!option) {
      *error = "unknown option " + diagnostic::quotedText(a);
      return false;
    }
    if (hasValue && !option->value) {
      *error = "option " + diagnostic::quotedText(a) + " takes no value";
      return false;
    }
    if (option->value && !hasValue) {
      if (i + 1 == argc) {
        *error = "option " + diagnostic::quotedText(a) + " needs a value";
        return false;
      }
      // The next word is taken whatever it looks like, which lets "-o -" work; advancing i keeps
      // it from being read again as FILE.
      value = argv[++i];
    }
    if (!applyOption(*option, value, o, error)) return false;
  }
  if (!checkTogether(o, outputIsTerminal, error)) return false;
  *result = o;
  return true;
}

}  // namespace render
