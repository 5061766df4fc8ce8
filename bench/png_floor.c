/* bench/png_floor RAW WIDTH HEIGHT OUT.png: the floor of a picture's time.
 * Reads rows of 4-bit palette indices (two a byte, WIDTH pixels a row,
 * HEIGHT rows) from RAW into memory, then encodes them with libpng as
 * bulletin-render --png does: a 16-colour palette, 4 bits, no filter, zlib
 * level 3. The palette's colours do not change the time; the PC's are
 * used, so the output is the same file as the renderer's. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

static const png_color kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: png_floor RAW WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  unsigned long width = strtoul(argv[2], NULL, 10), height = strtoul(argv[3], NULL, 10);
  size_t stride = (width + 1) / 2;
  FILE* in = fopen(argv[1], "rb");
  unsigned char* pixels = malloc(stride * height);
  if (!in || !pixels || fread(pixels, stride, height, in) != height) {
    fprintf(stderr, "png_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(in);
  FILE* out = fopen(argv[4], "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (!out || !info || setjmp(png_jmpbuf(png))) {
    fprintf(stderr, "png_floor: cannot write %s\n", argv[4]);
    return 1;
  }
  png_init_io(png, out);
  png_set_user_limits(png, (png_uint_32)width, PNG_UINT_31_MAX);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, kPalette, 16);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (unsigned long y = 0; y < height; ++y) png_write_row(png, pixels + y * stride);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  if (fclose(out) != 0) return 1;
  free(pixels);
  return 0;
}
