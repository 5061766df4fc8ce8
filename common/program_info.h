// --help (-h) and --version (-V): asked for only when they are the whole command
// line, so that every other command line keeps its meaning (a template
// may well be called "--help.ans").
#pragma once

// Prints the usage or the version on standard output when argv is exactly
// one of the requests; returns whether it did.
bool answerInfoRequest(int argc, const char* const* argv, const char* usage);

// Where the installed example board is (its templates, install.ans,
// top10.cfg and host.txt), for the messages that say what to do.
const char* examplesDirectory();
