// The terminal piece of bulletin-render: no terminal at all. The screen is
// 80 columns wide and as tall as asked; there are no keys, tones or bells,
// and the model is printed once the drawing is done.
#include "render/headless_terminal.h"

#include "console/terminal.h"

namespace {

int screenRows = kGrowingRows;

}  // namespace

void setHeadlessRows(int rows) { screenRows = rows; }

void terminalStart(int* column, int* row) { *column = *row = 1; }

void terminalSize(int* columns, int* rows) {
  *columns = kRenderColumns;
  *rows = screenRows;
}

void terminalFlush(Screen&) {}

KeyWait terminalReadKey(KeyEvent*) { return KeyWait::kEnd; }

bool terminalBreakPending() { return false; }

void terminalBell() {}

void terminalTone(int, int) {}

void terminalRestore(bool) {}
