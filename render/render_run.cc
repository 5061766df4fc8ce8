// bulletin-render: draws an ANSI screen file with the console's renderer
// and screen model, without a terminal, and prints what a caller sees: in
// the terminal, as plain text, or as a web page.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "common/output_file.h"
#include "common/platform.h"
#include "common/program_info.h"
#include "console/ansi_renderer.h"
#include "console/screen.h"
#include "render/render_run.h"
#include "render/screen_output.h"

// The host's files are read and written through these.
using namespace files;

namespace render {

namespace {

const char kUsage[] =
    "Usage: bulletin-render [--terminal | --text | --html] [--rows N] [--no-pipe] [-o OUTPUT] FILE\n"
    "Draws the ANSI screen FILE (\"-\": standard input) as a caller's 80-column screen sees it\n"
    "and prints it for the terminal, as plain UTF-8 text, or as one HTML page.\n"
    "--rows N: a screen of 80 x N; without it the screen grows to at most 255 rows.\n"
    "--no-pipe: \"|\" and two digits are text, not colours.  -o: replace OUTPUT when done.\n"
    "See bulletin-render(1).\n";

struct Options {
  OutputForm form;
  int rows;
  bool pipeCodes;
  const char* file;
  const char* output;
};

[[noreturn]] void usageError(const char* what) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", diagnostic::programName(), what, diagnostic::programName());
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options o{isatty(1) ? OutputForm::kTerminal : OutputForm::kText, kGrowingRows, true, nullptr, nullptr};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--terminal") o.form = OutputForm::kTerminal;
    else if (a == "--text") o.form = OutputForm::kText;
    else if (a == "--html") o.form = OutputForm::kHtml;
    else if (a == "--no-pipe") o.pipeCodes = false;
    else if (a == "--rows" || a == "-o") {
      if (i + 1 == argc) usageError(("option " + a + " needs a value").c_str());
      const char* value = argv[++i];
      if (a == "-o") {
        o.output = value;
        continue;
      }
      char* end = nullptr;
      long n = std::strtol(value, &end, 10);
      if (*value == '\0' || *end != '\0' || n < 1 || n > console::kMaxScreenSide)
        usageError("--rows takes a number from 1 to 255");
      o.rows = static_cast<int>(n);
    } else if (a.size() > 1 && a[0] == '-') {
      usageError(("unknown option " + a).c_str());
    } else if (o.file) {
      usageError("one FILE only");
    } else {
      o.file = argv[i];
    }
  }
  if (!o.file) usageError("no FILE given");
  return o;
}

// The platform layer noted why its call failed: that line, and status 1,
// after the stop hooks have removed an unfinished new file.
[[noreturn]] void reportNoted(const char* shown) {
  static char reason[diagnostic::kLineRoom];
  size_t n = diagnostic::format(reason, sizeof reason);
  if (n) platform::writeStandardError(reason, n);
  else std::fprintf(stderr, "%s: cannot write %s\n", diagnostic::programName(), shown);
  quietStop(1);
}

// FILE, by the link rule of the programs ("-": standard input).
int openInput(const char* file) {
  if (std::strcmp(file, "-") == 0) return 0;
  int fd = -1;
  bool regular = false;
  if (platform::openInput(file, platform::Spelling::kExact, &fd, &regular) != 0) reportNoted(file);
  return fd;
}

// Through a new file beside OUTPUT, which takes its place when complete,
// as the programs write theirs. OUTPUT is a Linux path: no letter-case
// look-up, no backslashes.
void writeReplacing(const char* path, const std::string& bytes) {
  static OutputFile out;
  if (failed(createOutputPath(out, path, platform::Spelling::kExact))) reportNoted(path);
  writeBytes(out, bytes.data(), bytes.size());
  if (failed(closeOutput(out))) reportNoted(path);
}

}  // namespace

int runRender(int argc, char** argv) {
  if (answerInfoRequest(argc, argv, kUsage)) return 0;
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce, nullptr);
  Options o = parseOptions(argc, argv);
  int fd = openInput(o.file);
  // The screen and the renderer are this program's own; it draws without
  // a terminal, and nothing sounds.
  static console::Screen screen;
  static console::Renderer renderer;
  console::resetScreen(screen, kRenderColumns, o.rows);
  console::resetDrawing(renderer, screen, console::RendererCallbacks{nullptr, nullptr});
  // Until a read gives nothing.
  if (console::drawFrom(renderer, console::ByteSource{console::readDescriptor, &fd}, INT64_MAX, o.pipeCodes) != 0) reportNoted(o.file);
  if (fd > 0 && platform::closeFile(fd) != 0) reportNoted(o.file);
  std::string page =
      formatScreen(screen, o.form, o.rows, std::strcmp(o.file, "-") == 0 ? "standard input" : o.file);
  if (o.output) writeReplacing(o.output, page);
  else if (platform::writeBytes(1, page.data(), page.size()) != 0) reportNoted("standard output");
  return 0;
}

}  // namespace render
