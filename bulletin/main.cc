#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bulletin/check.h"
#include "bulletin/run.h"
#include "platform/notes.h"
#include "platform/program_info.h"
#include "common/run_storage.h"
#include "platform/failure_stop.h"

namespace {

constexpr uint16_t kSourceFile = 0x0201;

const char kUsage[] =
    "Usage: bulletin TEMPLATE OUTPUT\n"
    "       bulletin /us HEADER BODY FOOTER OUTPUT\n"
    "       bulletin --preview TEMPLATE\n"
    "       bulletin --preview /us HEADER BODY FOOTER\n"
    "       bulletin --check [ARGUMENTS]\n"
    "Writes the top-ten bulletin from TEMPLATE, or with /us the user listing,\n"
    "from the host files and directories named in ./top10.cfg.\n"
    "--preview writes it to standard output instead, and no file; --check\n"
    "makes the run of ARGUMENTS without writing anything, and says what it met.\n"
    "See bulletin(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // The run's storage: it lives until the stop, which abandons its
  // outputs, or until the run has ended well.
  bulletin::RunStorage* storage = makeRunStorage<bulletin::RunStorage>();
  if (!storage) platform::failWithoutRoom(argv[0], HERE);
  setStop(&storage->stop);
  platform::startNotes(storage->notes, argv[0]);
  platform::stopIfFailed(bulletin::joinStop(storage->stop, *storage));
  if (int status = platform::answerInfoRequest(argc, argv, kUsage); status >= 0) return status;
  int status = 0;
  // An addition to the command line, as --help is: a template named
  // "--check" is still reached as "./--check".
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    status = bulletin::runCheck(argc - 1, argv + 1, *storage);
  } else {
    // The same, for a template called "--preview": "./--preview".
    bool preview = argc > 1 && std::strcmp(argv[1], "--preview") == 0;
    // The one place where bulletin stops on a failure.
    platform::stopIfFailed(bulletin::runBulletin(preview ? argc - 1 : argc, preview ? argv + 1 : argv, preview, *storage));
  }
  setStop(nullptr);
  std::free(storage);
  return status;
}
