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

png_color paletteColour(int i) {
  const console::Rgb& c = console::kPcColours[i];
  return png_color{c.red, c.green, c.blue};
}

constexpr int kWidestCell = kGlyphWidth + 1;
constexpr int kWidestLine = kRenderColumns * kWidestCell * kMostScale;

// For each glyph row (eight pixels, the leftmost in bit 7), its pixels at
// one scale as byte masks: 0xFF where the glyph is, 0 where the ground is,
// eight bytes a word. A cell's pixels are then a few word operations, not
// a loop over its pixels.
struct PixelMasks {
  uint64_t word[256][kMostScale];
};

void makeMasks(PixelMasks& m, int scale) {
  for (int bits = 0; bits < 256; ++bits) {
    uint8_t bytes[kGlyphWidth * kMostScale];
    for (int px = 0; px < kGlyphWidth * scale; ++px) bytes[px] = (bits & (0x80 >> (px / scale))) ? 0xFF : 0;
    for (int w = 0; w < scale; ++w) std::memcpy(&m.word[bits][w], bytes + 8 * w, 8);
  }
}

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// One line of pixels of one row of cells, a palette index a pixel.
int pixelLine(const console::Cell* row, const PsfFont& font, const PixelMasks& masks, PictureStyle style, int line,
              uint8_t* out) {
  uint8_t* p = out;
  for (int x = 1; x <= kRenderColumns; ++x) {
    const console::Cell& c = console::shownCell(row[x]);
    uint8_t character = c.character;
    uint8_t attribute = c.attribute;
    uint8_t fg = attribute & 0x0F;
    uint8_t bg = static_cast<uint8_t>(cellBackground(attribute, style.ice));
    uint8_t bits = font.present[character] ? font.glyph[character][line] : 0;
    const uint64_t fgWord = fg * kEveryByte, bgWord = bg * kEveryByte;
    for (int w = 0; w < style.scale; ++w) {
      uint64_t mask = masks.word[bits][w];
      uint64_t pixels = (fgWord & mask) | (bgWord & ~mask);
      std::memcpy(p, &pixels, 8);
      p += 8;
    }
    if (style.nineColumns) {
      bool continues = character >= 0xC0 && character <= 0xDF && (bits & 1);
      uint64_t ninth = (continues ? fg : bg) * kEveryByte;
      std::memcpy(p, &ninth, 8);  // the room of a word; only scale bytes count
      p += style.scale;
    }
  }
  return static_cast<int>(p - out);
}

// Two 4-bit palette indices a byte, as the picture stores them.
void packLine(const uint8_t* pixels, int width, png_byte* out) {
  int pairs = width / 2;
  for (int i = 0; i < pairs; ++i) out[i] = static_cast<png_byte>(pixels[2 * i] << 4 | pixels[2 * i + 1]);
  if (width & 1) out[pairs] = static_cast<png_byte>(pixels[width - 1] << 4);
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
  // A word of slack: a cell's ninth column is written a word at a time.
  uint8_t pixels[kWidestLine + 8];
  png_byte line[kWidestLine / 2];
  PixelMasks masks;  // for this picture's scale alone
  makeMasks(masks, style.scale);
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
      packLine(pixels, pixelLine(row, font, masks, style, y, pixels), line);
      for (int copy = 0; copy < style.scale; ++copy) png_write_row(png, line);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

}  // namespace render
