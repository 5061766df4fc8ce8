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

constexpr int kWidestCell = kGlyphWidth + 1;
constexpr int kWidestLine = kRenderColumns * kWidestCell * kMostScale;

// One line of pixels of one row of cells, a palette index a pixel.
int pixelLine(const console::Cell* row, const PsfFont& font, PictureStyle style, int line, uint8_t* out) {
  int n = 0;
  for (int x = 1; x <= kRenderColumns; ++x) {
    const console::Cell& c = console::shownCell(row[x]);
    uint8_t character = c.character;
    uint8_t attribute = c.attribute;
    uint8_t fg = attribute & 0x0F;
    uint8_t bg = static_cast<uint8_t>(((attribute >> 4) & 7) + (style.ice && (attribute & 0x80) ? 8 : 0));
    uint8_t bits = font.present[character] ? font.glyph[character][line] : 0;
    for (int px = 0; px < kGlyphWidth; ++px)
      for (int k = 0; k < style.scale; ++k) out[n++] = (bits & (0x80 >> px)) ? fg : bg;
    if (style.nineColumns) {
      bool continues = character >= 0xC0 && character <= 0xDF && (bits & 1);
      for (int k = 0; k < style.scale; ++k) out[n++] = continues ? fg : bg;
    }
  }
  return n;
}

// Two 4-bit palette indices a byte, as the picture stores them.
void packLine(const uint8_t* pixels, int width, png_byte* out) {
  for (int i = 0; i < width; i += 2) out[i / 2] = static_cast<png_byte>(pixels[i] << 4 | (i + 1 < width ? pixels[i + 1] : 0));
}

}  // namespace

int writePng(const ShownRows& shown, const PsfFont& font, PictureStyle style, OutputSink sink) {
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
  if (style.scale < 1) style.scale = 1;
  if (style.scale > kMostScale) style.scale = kMostScale;
  const int width = kRenderColumns * (style.nineColumns ? kWidestCell : kGlyphWidth) * style.scale;
  uint8_t pixels[kWidestLine];
  png_byte line[kWidestLine / 2];
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (w.error) return w.error;
    diagnostic::note("write", "", 0, w.message ? w.message : "the picture could not be made");
    return EINVAL;
  }
  // A screen of any height: libpng's own limit of a million pixel rows is
  // for readers; the format takes 2^31 - 1.
  png_set_user_limits(png, static_cast<png_uint_32>(width), PNG_UINT_31_MAX);
  png_set_write_fn(png, &w, writeData, flushData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(cellRows) * kGlyphHeight * static_cast<png_uint_32>(style.scale), 4,
               PNG_COLOR_TYPE_PALETTE,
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
      packLine(pixels, pixelLine(row, font, style, y, pixels), line);
      for (int copy = 0; copy < style.scale; ++copy) png_write_row(png, line);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

}  // namespace render
