// Any file drawn by the ANSI renderer on the screen model: the first byte
// picks the screen size and whether pipe colour codes count. The drawing
// must end with the cursor on the screen.
#include "console/ansi_renderer.h"
#include "tests/terminal_script.h"
#include "console/text_screen.h"

// The tests read the console's pieces by their own names.
using namespace console;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kSizes[4][2] = {{80, 25}, {1, 1}, {40, 10}, {255, 255}};
  const int* s = kSizes[data[0] & 3];
  resetScriptedConsole(s[0], s[1]);
  resetDrawing();
  drawBytes(data + 1, static_cast<int32_t>(size - 1), (data[0] & 4) != 0);
  if (cursorColumn() < 1 || cursorColumn() > s[0] || cursorRow() < 1 || cursorRow() > s[1]) __builtin_trap();
  if (bytesConsumed() > static_cast<int64_t>(size - 1)) __builtin_trap();
  return 0;
}
