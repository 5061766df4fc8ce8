#include <memory>

#include "platform/failure_stop.h"
#include "platform/notes.h"
#include "render/render_run.h"

int main(int argc, char** argv) {
  // The one stop: it removes a new file that a failure left unfinished.
  // The run's storage lives until the stop.
  auto storage = std::make_unique<render::RenderStorage>();
  setStop(&storage->stop);
  platform::startNotes(storage->notes, argv[0]);
  platform::stopIfFailed(render::joinStop(storage->stop, *storage));
  platform::quietStop(render::runRender(argc, argv, *storage));
}
