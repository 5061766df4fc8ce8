// Reports, dumps and messages on standard output and standard error,
// written through the platform's writer (and so through the system-call
// table, where the tests make a write fail). A failed write of standard
// output is noted, "cannot write standard output", for the caller to
// report; one of standard error has no one left to tell.
#pragma once

#include <string>

namespace platform::message {

// The whole text on standard output; false, with the reason noted, when
// it could not be written.
bool toOutput(const std::string& text);

// The whole text on standard error; false when it could not be written.
bool toError(const std::string& text);

// "NAME: text" and a line end on standard error, NAME the program's.
bool say(const std::string& text);

}  // namespace platform::message
