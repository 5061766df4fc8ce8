// A name or value as a message shows it, for the programs that build their
// messages as strings: one line, the shell's $'...' form only where needed
// (diagnostic::quote), so that no input can drive the terminal that reads it.
#pragma once

#include <string>

namespace diagnostic {

std::string quotedText(const std::string& text);  // as quote()
std::string quotedName(const std::string& text);  // as quoteName(): 'name' when plain

// The noted failure's line, as format() and formatReason() write it ("" when
// nothing was noted).
std::string notedLine();
std::string notedReason();

}  // namespace diagnostic
