// Any file drawn as bulletin-render draws it, on a small store so that the
// ring wraps and rows drop: the first byte picks the shape (canvas, or a
// terminal with history) and its rows, and whether the host's codes count;
// the second the dialect and iCE colours. The cursor stays on the screen
// (a canvas's may stand below its rows, within its reach), the kept rows
// fit the store, and every text form of the rows can be made.
#include <vector>

#include "console/ansi_renderer.h"
#include "render/screen_output.h"

// The tests read the console's pieces by their own names.
using namespace console;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  constexpr int kStoreRows = 64;
  static std::vector<Cell> cells(kStoreRows * 81);
  static Screen screen;
  static Renderer renderer;
  bool canvas = (data[0] & 1) != 0;
  int rows = 1 + ((data[0] >> 1) & 31);
  resetScreen(screen, ScreenStore{cells.data(), 81, kStoreRows}, 80, rows,
              canvas ? ScreenShape::kCanvas : ScreenShape::kWithHistory);
  resetDrawing(renderer, screen, RendererCallbacks{nullptr, nullptr});
  Dialect dialect = (data[1] & 1) ? Dialect::kCaller : Dialect::kSetup;
  drawBytes(renderer, data + 2, static_cast<int32_t>(size - 2),
            DrawOptions{(data[0] & 64) != 0, (data[0] & 128) != 0, true, dialect, (data[1] & 2) != 0});
  int lowest = canvas ? kCanvasReach : screen.rows;
  if (screen.cursorColumn < 1 || screen.cursorColumn > 80 || screen.cursorRow < 1 || screen.cursorRow > lowest)
    __builtin_trap();
  if (screen.historyRows + screen.rows > kStoreRows || screen.lowestDrawnRow > screen.rows) __builtin_trap();
  if (!canvas && screen.rows != rows) __builtin_trap();
  for (render::OutputForm form : {render::OutputForm::kText, render::OutputForm::kTerminal, render::OutputForm::kHtml,
                                  render::OutputForm::kFragment})
    render::formatScreen(screen, form, "t", render::OutputStyle{(data[0] & 2) != 0, true, (data[0] & 4) != 0, "a"});
  return 0;
}
