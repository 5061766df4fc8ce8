// --help (-h) and --version (-V): asked for only when they are the whole command
// line, so that every other command line keeps its meaning (a template
// may well be called "--help.ans").
#pragma once

namespace platform {

// Prints the usage or the version on standard output when argv is exactly
// one of the requests. Returns -1 when it is none; otherwise the program's
// exit status: 0, or 1 when standard output took not all of it ("NAME:
// cannot write standard output: REASON" on standard error).
int answerInfoRequest(int argc, const char* const* argv, const char* usage);

// Where the installed example board is (its templates, install.ans,
// top10.cfg and host.txt), for the messages that say what to do.
const char* examplesDirectory();

}  // namespace platform
