#include "render/png_output.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "common/diagnostic.h"
#include "console/pc_colours.h"

namespace render {

namespace {

struct PngWrite {
  OutputSink sink;
  int error;            // of a failed write
  const char* message;  // of any other failure, libpng's
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
  if (int err = w->sink.write(w->sink.user, data, length)) {
    w->error = err;
    png_error(png, "write");
  }
}

void flushData(png_structp) {}

// libpng's own messages stay quiet: a failure comes back as a status,
// its message noted for the failure line.
void quietError(png_structp png, png_const_charp message) {
  auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
  if (w && !w->message) w->message = message;
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

int hexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

png_color paletteColour(int i) {
  const char* rgb = console::kPcColourRgb[i];  // "#rrggbb"
  auto channel = [&](int at) { return static_cast<png_byte>(hexDigit(rgb[at]) * 16 + hexDigit(rgb[at + 1])); };
  return png_color{channel(1), channel(3), channel(5)};
}

// One line of pixels of one row of cells: two 4-bit palette indices a byte.
void cellLine(const console::Cell* row, const PsfFont& font, bool ice, int line, png_byte* out) {
  for (int x = 1; x <= kRenderColumns; ++x) {
    const console::Cell& c = row[x];
    uint8_t character = c.written ? c.character : ' ';
    uint8_t attribute = c.written ? c.attribute : 0x07;
    int fg = attribute & 0x0F;
    int bg = ((attribute >> 4) & 7) + (ice && (attribute & 0x80) ? 8 : 0);
    uint8_t bits = font.present[character] ? font.glyph[character][line] : 0;
    for (int px = 0; px < kGlyphWidth; px += 2) {
      int left = (bits & (0x80 >> px)) ? fg : bg;
      int right = (bits & (0x40 >> px)) ? fg : bg;
      *out++ = static_cast<png_byte>(left << 4 | right);
    }
  }
}

}  // namespace

int writePng(const ShownRows& shown, const PsfFont& font, bool ice, OutputSink sink) {
  static const console::Cell kNothing[kRenderColumns + 1] = {};
  PngWrite w{sink, 0, nullptr};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, quietError, quietWarning);
  if (!png) return ENOMEM;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return ENOMEM;
  }
  int total = shown.historyRows + shown.screenRows;
  int cellRows = total > 0 ? total : 1;
  static png_byte line[kPictureWidth / 2];
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (w.error) return w.error;
    diagnostic::note("write", "", 0, w.message ? w.message : "the picture could not be made");
    return EINVAL;
  }
  // A screen of any height: libpng's own limit of a million pixel rows is
  // for readers; the format takes 2^31 - 1.
  png_set_user_limits(png, kPictureWidth, PNG_UINT_31_MAX);
  png_set_write_fn(png, &w, writeData, flushData);
  png_set_IHDR(png, info, kPictureWidth, static_cast<png_uint_32>(cellRows) * kGlyphHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = paletteColour(i);
  png_set_PLTE(png, info, palette, 16);
  // A palette picture gains nothing from filters; a fast level keeps a
  // tall screen quick and still small.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int k = 1; k <= cellRows; ++k) {
    const console::Cell* row = total > 0 ? shownRow(shown, k) : kNothing;
    for (int y = 0; y < kGlyphHeight; ++y) {
      cellLine(row, font, ice, y, line);
      png_write_row(png, line);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

}  // namespace render
