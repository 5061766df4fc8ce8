// draw_cost FILE: what drawing FILE on an 80 x 25 screen must send at the
// least: the UTF-8 bytes of every cell's glyph plus one SGR sequence per
// change of attribute in reading order. Prints "glyph_bytes sgr_bytes".
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "console/ansi_renderer.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/terminal_writer.h"

// The tests read the console's pieces by their own names.
using namespace console;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // setup's screen: 80 x 25, drawn as setup draws its menu.
  static Cell cells[26 * 81];
  static Screen screen;
  static Renderer renderer;
  resetScreen(screen, ScreenStore{cells, 81, 26}, 80, 25);
  resetDrawing(renderer, screen, RendererCallbacks{nullptr, nullptr});
  drawBytes(renderer, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  size_t glyphs = 0, sgr = 0;
  int last = -1;
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      uint8_t utf8[4];
      glyphs += encodeGlyph(cellAt(screen, x, y).character, utf8);
      if (cellAt(screen, x, y).attribute != last) {
        char seq[32];
        sgr += formatAttribute(cellAt(screen, x, y).attribute, seq);
        last = cellAt(screen, x, y).attribute;
      }
    }
  }
  std::printf("%zu %zu\n", glyphs, sgr);
  return 0;
}
