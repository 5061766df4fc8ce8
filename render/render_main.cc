#include <memory>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "render/render_run.h"

int main(int argc, char** argv) {
  // The one stop: it removes a new file that a failure left unfinished.
  // The run's storage lives until the stop.
  auto storage = std::make_unique<render::RenderStorage>();
  setStop(&storage->stop);
  diagnostic::setProgramName(argv[0]);
  quietStop(render::runRender(argc, argv, *storage));
}
