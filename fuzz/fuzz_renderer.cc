// Any file drawn by the ANSI renderer on setup's fixed screen: the first
// byte picks the screen size, whether pipe colour codes count and the
// dialect. The drawing must end with the cursor on the screen, having used
// no more bytes than it was given.
#include <vector>

#include "console/ansi_renderer.h"
#include "console/screen.h"

// The tests read the console's pieces by their own names.
using namespace console;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kSizes[4][2] = {{80, 25}, {1, 1}, {40, 10}, {255, 255}};
  const int* s = kSizes[data[0] & 3];
  static std::vector<Cell> cells(static_cast<size_t>(kMaxScreenSide + 1) * (kMaxScreenSide + 1));
  static Screen screen;
  static Renderer renderer;
  resetScreen(screen, ScreenStore{cells.data(), kMaxScreenSide + 1, kMaxScreenSide + 1}, s[0], s[1]);
  resetDrawing(renderer, screen, RendererCallbacks{nullptr, nullptr});
  Dialect dialect = (data[0] & 8) ? Dialect::kCaller : Dialect::kSetup;
  drawBytes(renderer, data + 1, static_cast<int32_t>(size - 1), DrawOptions{(data[0] & 4) != 0, false, false, dialect});
  if (screen.cursorColumn < 1 || screen.cursorColumn > s[0] || screen.cursorRow < 1 || screen.cursorRow > s[1])
    __builtin_trap();
  if (bytesConsumed(renderer) > static_cast<int64_t>(size - 1)) __builtin_trap();
  return 0;
}
