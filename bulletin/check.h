// bulletin --check [TEMPLATE...]: the current directory's setup checked as
// the runs would meet it, without writing anything: top10.cfg, the
// directories, the host files, the templates named and, as root, the
// directories on the way to the outputs. One line per finding, then a
// summary; 0 when nothing found would make a run fail, 1 otherwise.
#pragma once

#include "common/text_reader.h"

namespace bulletin {

// Reads "top10.cfg" and the templates through in.
int runCheck(int argc, const char* const* argv, files::TextReader& in);

}  // namespace bulletin
