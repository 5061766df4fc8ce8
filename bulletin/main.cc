#include "common/diagnostic.h"
#include "bulletin/run.h"
#include "common/program_info.h"

namespace {

const char kUsage[] =
    "Usage: bulletin TEMPLATE OUTPUT\n"
    "       bulletin /us HEADER BODY FOOTER OUTPUT\n"
    "Writes the top-ten bulletin from TEMPLATE, or with /us the user listing,\n"
    "from the host files and directories named in ./top10.cfg.\n"
    "See bulletin(1).\n";

}  // namespace

int main(int argc, char** argv) {
  diagnostic::setProgramName(argv[0]);
  if (answerInfoRequest(argc, argv, kUsage)) return 0;
  bulletin::runBulletin(argc, argv);
  return 0;
}
