#include "common/diagnostic.h"
#include "render/render_run.h"

int main(int argc, char** argv) {
  diagnostic::setProgramName(argv[0]);
  return render::runRender(argc, argv);
}
