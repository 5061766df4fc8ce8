/* bench/png_floor RAW WIDTH HEIGHT OUT.png: the floor of a picture's time.
 * Reads rows of 4-bit palette indices (two a byte, WIDTH pixels a row,
 * HEIGHT rows) from RAW into memory, then encodes them with libpng as
 * bulletin-render --png does: a 16-colour palette, 4 bits, no filter, zlib
 * level 3. The palette's colours do not change the time; the PC's are
 * used, so the output is the same file as the renderer's. */
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "console/pc_colours.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: png_floor RAW WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  unsigned long width = strtoul(argv[2], nullptr, 10), height = strtoul(argv[3], nullptr, 10);
  size_t stride = (width + 1) / 2;
  std::FILE* in = std::fopen(argv[1], "rb");
  unsigned char* pixels = static_cast<unsigned char*>(std::malloc(stride * height));
  if (!in || !pixels || fread(pixels, stride, height, in) != height) {
    fprintf(stderr, "png_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(in);
  std::FILE* out = std::fopen(argv[4], "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!out || !info || setjmp(png_jmpbuf(png))) {
    fprintf(stderr, "png_floor: cannot write %s\n", argv[4]);
    return 1;
  }
  png_init_io(png, out);
  png_set_user_limits(png, static_cast<png_uint_32>(width), PNG_UINT_31_MAX);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = png_color{console::kPcColours[i].red, console::kPcColours[i].green, console::kPcColours[i].blue};
  png_set_PLTE(png, info, palette, 16);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (unsigned long y = 0; y < height; ++y) png_write_row(png, pixels + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (fclose(out) != 0) return 1;
  free(pixels);
  return 0;
}
