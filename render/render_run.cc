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
#include "platform/message.h"
#include "common/failure.h"
#include "files/output_file.h"
#include "platform/advice.h"
#include "platform/paths.h"
#include "platform/streams.h"
#include "platform/input.h"
#include "platform/signals.h"
#include "common/quoted_text.h"
#include "platform/program_info.h"
#include "console/ansi_renderer.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/terminal_writer.h"
#include "render/render_run.h"
#include "render/command_line.h"
#include "render/png_output.h"
#include "render/sauce.h"
#include "render/screen_output.h"

// The host's files are read and written through these.
using namespace files;

namespace render {

namespace {

// The record at the end of a regular file, read by position before the
// drawing, which its iCE flag may change. False when its size could not be
// had (the reason noted).
bool sauceByPosition(int fd, Sauce* sauce) {
  *sauce = Sauce{};
  int64_t size = 0;
  if (platform::fileSize(fd, &size) != 0) return false;
  uint8_t record[128];
  size_t got = 0;
  if (size >= 128 && platform::readAt(fd, size - 128, record, sizeof record, &got) == 0 && got == sizeof record)
    *sauce = parseSauce(record, sizeof record);
  return true;
}

// The page's title: --title, the file's own SAUCE title, or its name, never
// the path it was given by.
std::string titleFor(const Options& o, const Sauce& sauce) {
  if (o.title) return *o.title;
  if (!sauce.title.empty()) return sauce.title;
  if (std::strcmp(o.file, "-") == 0) return "standard input";
  const char* slash = std::strrchr(o.file, '/');
  return slash ? slash + 1 : o.file;
}

// The platform layer noted why its call failed: that line, and status 1
// (the stop at main then removes an unfinished new file).
int reportNoted(const char* shown) {
  std::string reason = diagnostic::notedLine();
  if (!reason.empty()) platform::message::toError(reason);
  else platform::message::say("cannot write " + diagnostic::quotedText(shown));
  return 1;
}

// FILE, by the link rule of the programs ("-": standard input).
// *regular: a file whose end can be read by position (its SAUCE record).
bool openInput(const char* file, bool* regular, int* fd) {
  *regular = false;
  *fd = 0;
  if (std::strcmp(file, "-") == 0) return true;
  return platform::openInput(file, platform::Spelling::kExact, fd, regular) == 0;
}

int writeToDescriptor(void* fd, const void* bytes, size_t length) {
  return platform::writeBytes(*static_cast<int*>(fd), bytes, length);
}

int writeToOutput(void* out, const void* bytes, size_t length) {
  writeBytes(*static_cast<OutputFile*>(out), bytes, length);
  return 0;  // a failed write is kept by the output and reported when it closes
}

// Where the rows go: a new file beside OUTPUT, which takes its place when
// complete, as the programs write theirs (a Linux path: no letter-case
// look-up, no backslashes), or standard output.
// Returns 0, or 1 with the reason written.
int writeShown(OutputFile& out, const Options& o, const ShownRows* shown, const std::string& title,
               const OutputStyle& style, const PsfFont& font, bool nineColumns) {
  int standardOutput = 1;
  OutputSink sink{writeToDescriptor, &standardOutput};
  if (o.output) {
    if (failed(createOutputPath(out, o.output->c_str(), platform::Spelling::kExact)))
      return reportNoted(o.output->c_str());
    sink = OutputSink{writeToOutput, &out};
  }
  int err = !shown                         ? writeStylesheet(sink)
            : o.form == OutputForm::kPng ? writePng(*shown, font, PictureStyle{style.ice, o.scale, nineColumns}, sink)
                                         : writeScreen(*shown, o.form, title, style, sink);
  if (err) {
    if (o.output) diagnostic::setPath(o.output->c_str());
    return reportNoted(o.output ? o.output->c_str() : "standard output");
  }
  if (o.output && failed(closeOutput(out))) return reportNoted(o.output->c_str());
  return 0;
}

// The rows that no longer fit are gone from the top; the rest is whole.
void noteDroppedRows(const console::Screen& screen) {
  if (screen.droppedRows == 0) return;
  platform::message::say(std::to_string(screen.droppedRows) + (screen.droppedRows == 1 ? " row" : " rows") +
               " dropped off the top: at most " + std::to_string(kKeptRows) + " rows are kept");
}

}  // namespace

int runRender(int argc, char** argv, RenderStorage& storage) {
  if (const char* request = infoAsked(argc, argv)) {
    const char* alone[] = {argv[0], request};
    return platform::answerInfoRequest(2, alone, usageText().c_str());
  }
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  Options o;
  std::string error;
  if (!parseOptions(argc, argv, platform::isTerminal(1), &o, &error)) {
    platform::message::say(error + "\nTry '" + diagnostic::programName() + " --help'.");
    return 2;
  }
  if (o.stylesheetOnly) {
    OutputStyle css{.utf8 = true, .colour = true, .ice = false, .author = ""};
    return writeShown(storage.out, o, nullptr, "", css, PsfFont{}, /*nineColumns=*/false);
  }
  // The picture's font first: without it there is nothing to draw for.
  PsfFont& font = storage.font;
  if (o.form == OutputForm::kPng) {
    const char* fontPath = o.font ? o.font->c_str() : kConsoleFont;
    if (loadPsfFont(font, fontPath) != 0) {
      // The console's font is a package's: the reason line names it.
      if (!o.font && platform::nothingAt(kConsoleFont)) {
        char next[200], reason[300];
        platform::nextStep(platform::Case::kNoConsoleFont, {}, next, sizeof next);
        std::snprintf(reason, sizeof reason, "No such file or directory: %s", next);
        diagnostic::note("open", kConsoleFont, 0, reason);
      }
      return reportNoted(fontPath);
    }
    reportMissingGlyphs(font, fontPath);
  }
  bool regularInput = false;
  int fd = 0;
  if (!openInput(o.file, &regularInput, &fd)) return reportNoted(o.file);
  // The screen and the renderer are this program's own; it draws without
  // a terminal, and nothing sounds. The store is taken as the drawing
  // reaches its rows: untouched pages of it cost nothing. It lives as
  // long as the program.
  console::Screen& screen = storage.screen;
  console::Renderer& renderer = storage.renderer;
  constexpr int kStride = kRenderColumns + 1;
  auto* cells = static_cast<console::Cell*>(std::calloc(static_cast<size_t>(kKeptRows) * kStride, sizeof(console::Cell)));
  if (!cells) {
    platform::message::say(std::strerror(ENOMEM));
    return 1;
  }
  console::ScreenShape shape = o.rows == kCanvas ? console::ScreenShape::kCanvas : console::ScreenShape::kWithHistory;
  console::resetScreen(screen, console::ScreenStore{cells, kStride, kKeptRows}, kRenderColumns, o.rows, shape);
  console::resetDrawing(renderer, screen, console::RendererCallbacks{nullptr, nullptr});
  // The SAUCE record first, where it can be read by position: its iCE flag
  // decides how a caller's extended background colours are taken.
  Sauce sauce{};
  if (regularInput && !sauceByPosition(fd, &sauce)) return reportNoted(o.file);
  // Until a read gives nothing; the record at the end, and its comments,
  // are held back and never drawn (unless --past-eof asks for every byte).
  SauceSource& held = storage.held;
  startSauceSource(held, console::ByteSource{console::readDescriptor, &fd}, o.pastEof);
  console::DrawOptions drawing{.hostCodes = !o.raw,
                               .stopAtTextEnd = !o.pastEof,
                               .scrollAtEnd = true,
                               .dialect = o.dialect,
                               .ice = o.ice || sauce.ice};
  if (console::drawFrom(renderer, console::ByteSource{readThroughSauce, &held}, INT64_MAX, drawing) != 0 ||
      finishSauceSource(held) != 0)
    return reportNoted(o.file);
  if (held.sauce.found) sauce = held.sauce;
  if (fd > 0 && platform::closeFile(fd) != 0) return reportNoted(o.file);
  noteDroppedRows(screen);
  // For a terminal: colours unless NO_COLOR asks for none, and the glyphs
  // as the locale has them, as setup writes them.
  const char* noColour = std::getenv("NO_COLOR");
  // A caller's ESC[?33h or ESC[?33l decides over --ice and the record.
  bool ice = renderer.iceChosen ? renderer.ice : o.ice || sauce.ice;
  OutputStyle style{.utf8 = o.utf8 ? *o.utf8 : console::terminalTakesUtf8(),
                    .colour = !(noColour && *noColour),
                    .ice = ice,
                    .author = sauce.author};
  ShownRows shown = shownRows(screen, !o.screenOnly);
  return writeShown(storage.out, o, &shown, titleFor(o, sauce), style, font, o.nineColumns ? *o.nineColumns : sauce.letterSpacing9);
}

Failure joinStop(Stop& stop, RenderStorage& storage) {
  RETURN_IF_FAILED(files::joinOutput(storage.outputs, storage.out));
  files::joinStop(stop, storage.outputs);
  return kSucceeded;
}

}  // namespace render
