// dumphost DIR: prints a host's files in the description that mkhost reads.
#include <cstdio>
#include <memory>
#include <string>

#include "common/diagnostic.h"
#include "platform/message.h"
#include "common/stop.h"
#include "platform/notes.h"
#include "platform/account.h"
#include "platform/streams.h"
#include "platform/signals.h"
#include "platform/program_info.h"
#include "common/quoted_text.h"
#include "tools/dump_host.h"

namespace {

const char kUsage[] =
    "Usage: bulletin-dumphost DIR\n"
    "Prints DIR/top10.cfg and the records of DIR/data/ in the description that\n"
    "bulletin-mkhost reads.\n"
    "See bulletin-dumphost(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // The notes and the outputs not yet complete, for the stop.
  auto stop = std::make_unique<Stop>();
  auto notes = std::make_unique<diagnostic::Notes>();
  setStop(stop.get());
  platform::startNotes(*notes, argv[0]);
  // A signal removes what is not yet complete, and a write past the file
  // size limit fails as a full disk instead of ending the tool unannounced.
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  if (int status = platform::answerInfoRequest(argc, argv, kUsage); status >= 0) return status;
  if (argc != 2) {
    platform::message::say(std::string("wrong arguments\nTry '") + diagnostic::programName() + " --help'.");
    return 2;
  }
  // Root reads a board of an account's as that account.
  platform::AccountChange change;
  if (int err = platform::takeOnDirectoryOwner(argv[1], &change)) {
    std::string line = diagnostic::notedLine();
    platform::writeStandardError(line.data(), line.size());
    return err;
  }
  return tools::dumpHost(argv[1]);
}
