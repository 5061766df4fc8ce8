#include "common/diagnostic.h"
#include "common/failure.h"
#include "render/render_run.h"

int main(int argc, char** argv) {
  diagnostic::setProgramName(argv[0]);
  // The one stop: the hooks remove a new file that a failure left unfinished.
  quietStop(render::runRender(argc, argv));
}
